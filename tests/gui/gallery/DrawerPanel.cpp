/*
 * Paints one of each drawer part of the current skin into a single fixed-size box, at the
 * display's scale. make() creates the box and registers this object as its paint listener. Each
 * paint event first makes every DrawerSlot follow the current skin, then paints header, rows,
 * scroll bar, menu and counter in that order. The rectangles are fixed in 96-DPI panel units and
 * scaled by at(). One shared win::Font is reset and re-inherited before each text part, so no part
 * keeps another's settings.
 */
#include "DrawerPanel.h"

#include "gui/base/PaintScale.h"
#include "gui/text/FontSetting.h"

#include <cmath>

namespace s::gui::gallery {

using platform::Rect;

namespace {

// Scales each edge on its own through scalePixels, so every rectangle constant can stay in 96-DPI
// units.
Rect at(const Rect& r, double scale)
{
    return {scalePixels(r.left, scale), scalePixels(r.top, scale), scalePixels(r.right, scale),
            scalePixels(r.bottom, scale)};
}

}  // namespace

// The two series are built once here and only read at paint time; paintCounter points into their
// storage.
DrawerPanel::DrawerPanel(drawer::Skinner& skinner) : m_skinner(skinner)
{
    // Two series of a busy disk: reads and writes over the last 250 samples.
    for (int i = 0; i < 256; ++i) {
        // Ranges roughly from 100 to 1460 around a base of 600. At i = 0 the value is 600.
        m_first.push_back(static_cast<std::int64_t>(600 + 500 * std::sin(i / 9.0) + (i % 7) * 60));
        // At i = 0 this gives 250 + 200·sin 1 ≈ 418.
        m_second.push_back(static_cast<std::int64_t>(250 + 200 * std::sin(i / 5.0 + 1)));
    }
}

win::Box* DrawerPanel::make()
{
    // A pile layout with a fixed width and height, so the box keeps the panel's 440 × 100 size
    // whatever its parent lays out.
    m_box = win::makeBox(-1, -1, 0, 0, -1, -1, -1, -1, layout::kPile);
    m_box->setFixedWidth(kWidth, false);
    m_box->setFixedHeight(kHeight, false);
    m_box->addPaintListener(this);
    return m_box;
}

int DrawerPanel::onEvent(base::IObject* source, int code)
{
    // Only this box's paint events are handled, and only while it has a cairo context; every other
    // event returns 0 untouched.
    if (source != m_box || code != win::Box::kPainting || m_box->getPaintDC() == nullptr)
        return 0;
    cairo_t* cr = m_box->getPaintDC();
    const drawer::ISkin* skin = m_skinner.getCurrentSkin();
    // Following the skin on every paint means a skin change shows on the next repaint, with no
    // separate listener.
    m_header.follow(skin);
    m_list.follow(skin);
    m_scrollBar.follow(skin);
    m_menu.follow(skin);
    m_counter.follow(skin);
    // The scale comes from the paint context itself, so each part scales with the display the box
    // is painted on.
    paint(cr, paintScale(cr));
    return 0;
}

void DrawerPanel::paint(cairo_t* cr, double scale)
{
    paintHeader(cr, scale);
    paintRows(cr, scale);
    paintScrollBar(cr, scale);
    paintMenu(cr, scale);
    paintCounter(cr, scale);
}

void DrawerPanel::paintHeader(cairo_t* cr, double scale)
{
    drawer::IListHeaderDrawer& header = m_header.get();
    // The font is reset before each use because the rows and menu items change it too; without the
    // reset, their settings would carry over into the header.
    m_font.resetProperties();
    m_font.setSizeCode(-2);
    m_font.inheritFrom(header.getSetting());
    header.paintStrip(cr, at(kHeader, scale));
    const struct {
        int left;
        int right;
        const char* caption;
        MouseState state;
    } cells[] = {{0, 80, "Name", MouseState::Normal}, {80, 160, "Hot", MouseState::Hover},
                 {160, 250, "Pressed", MouseState::Pressed}};
    for (const auto& c : cells)
        header.paintCell(cr, {at({c.left, kHeader.top, c.right, kHeader.bottom}, scale), c.caption, &m_font, c.state, 0});
}

void DrawerPanel::paintRows(cairo_t* cr, double scale)
{
    drawer::IListBoxDrawer& list = m_list.get();
    const char* texts[] = {"alpha.txt", "beta.log (alternate)", "gamma.dat (selected)", "delta.tmp"};
    for (int row = 0; row < 4; ++row) {
        const bool selected = row == 2;
        m_font.resetProperties();
        m_font.setSizeCode(-2);
        // Only row 2 takes the selected font role; the others use the plain row role.
        m_font.inheritFrom(list.getSetting(selected ? drawer::IListBoxDrawer::FontRole::Selected
                                                    : drawer::IListBoxDrawer::FontRole::Row));
        drawer::ListCell cell;
        // Rows start at kRows.top = 17 and step by 17, so the four rows end at 17 + 4·17 = 85,
        // exactly kRows.bottom.
        const int top = kRows.top + row * kRowHeight;
        cell.rect = at({kRows.left, top, kRows.right, top + kRowHeight}, scale);
        cell.text = texts[row];
        cell.font = &m_font;
        cell.row = row;
        cell.alternate = true;
        cell.selected = selected;
        cell.fullRowSelect = true;
        list.paintCell(cr, cell);
    }
}

void DrawerPanel::paintScrollBar(cairo_t* cr, double scale)
{
    drawer::IScrollBarDrawer& bar = m_scrollBar.get();
    const int l = kScrollBar.left;
    const int r = kScrollBar.right;
    // The five pieces stack from 17 to 85 with no gap (arrow 17–32, track 32–40, thumb 40–58,
    // track 58–70, arrow 70–85), which fills kScrollBar's height.
    bar.paintArrow(cr, at({l, 17, r, 32}, scale), drawer::IScrollBarDrawer::Arrow::Up, MouseState::Normal, true);
    bar.paintTrack(cr, at({l, 32, r, 40}, scale), true, MouseState::Normal);
    bar.paintThumb(cr, at({l, 40, r, 58}, scale), true, MouseState::Hover);
    bar.paintTrack(cr, at({l, 58, r, 70}, scale), true, MouseState::Pressed);
    bar.paintArrow(cr, at({l, 70, r, 85}, scale), drawer::IScrollBarDrawer::Arrow::Down, MouseState::Hover, true);
}

void DrawerPanel::paintMenu(cairo_t* cr, double scale)
{
    drawer::IMenuDrawer& menu = m_menu.get();
    // The popup is scaled once here. The item and separator rectangles below come from its scaled
    // edges and the drawer's scaled heights, so they are not passed through at() again.
    const Rect popup = at(kMenu, scale);
    menu.paintPopup(cr, popup);
    const int border = menu.getPopupBorder(scale);
    int y = popup.top + border;
    // y is captured by reference, so each item starts where the previous one (or the separator)
    // ended.
    const auto item = [&](const char* text, drawer::MenuMark mark, bool highlighted, bool submenu) {
        m_font.resetProperties();
        m_font.setSizeCode(-2);
        m_font.inheritFrom(menu.getSetting(highlighted ? drawer::IMenuDrawer::FontRole::Highlighted
                                                       : drawer::IMenuDrawer::FontRole::Normal));
        const int height = menu.getItemHeight(m_font, scale);
        menu.paintItem(cr, {Rect{popup.left + border, y, popup.right - border, y + height}, text, &m_font, highlighted,
                            true, mark, submenu, {}});
        y += height;
    };
    item("Checked", drawer::MenuMark::Check, false, false);
    item("Radio", drawer::MenuMark::Radio, false, false);
    const int separator = menu.getSeparatorHeight(scale);
    menu.paintSeparator(cr, Rect{popup.left + border, y, popup.right - border, y + separator});
    y += separator;
    item("Highlighted", drawer::MenuMark::None, true, true);
}

void DrawerPanel::paintCounter(cairo_t* cr, double scale)
{
    drawer::CounterSeries first;
    first.samples = m_first.data();
    first.length = m_first.size();
    first.position = 0;
    first.autoScale = true;
    first.minimumTop = 1024;
    // The second series copies the first's scaling settings, then gets its own sample pointer and
    // length.
    drawer::CounterSeries second = first;
    second.samples = m_second.data();
    second.length = m_second.size();
    // The series pointers refer to locals and to member vectors, which stay alive for the whole
    // paint call.
    m_counter.get().paintGraph(cr, at(kCounter, scale), {0, &first, &second, false});
}

}  // namespace s::gui::gallery
