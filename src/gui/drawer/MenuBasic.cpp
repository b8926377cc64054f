/*
 * Implements the basic menu look: sizing for bar entries, popup items, separators, borders and
 * scroll arrows, plus the painting of each. Sizes are 96-DPI constants scaled through scalePixels.
 * getItemWidth adds up the same mark column, gap, text end and arrow column that paintItem lays
 * out, so the measured width fits what is painted. Colours come from setColours: the highlight
 * fills and frames, the third colour is the popup ground, and three font settings hold the normal,
 * highlighted and disabled text colours.
 */
#include "gui/drawer/MenuBasic.h"

#include "gui/base/Contrast.h"
#include "gui/base/PaintScale.h"
#include "gui/drawer/Frames.h"
#include "gui/drawer/Glyphs.h"
#include "gui/drawer/TextLine.h"

#include <cairo.h>

#include <cmath>

namespace s::gui::drawer::menu::win {

using platform::Rect;

namespace {

// At 96 DPI: space above and below an item's text, between the mark column and the text and
// after the text, the submenu arrow's column, a separator's height, the popup's border.
constexpr int kItemPadding = 4;
constexpr int kTextGap = 4;
constexpr int kTextEnd = 8;
constexpr int kArrowColumn = 16;
// Between an item's caption and its shortcut text at the least.
constexpr int kShortcutGap = 24;
constexpr int kSeparator = 7;
constexpr int kBorder = 2;
constexpr int kScrollArrow = 16;

}  // namespace

// The settings are reset before setColours runs, because setColours writes their text colours and
// a later reset could discard them.
void Basic::reset()
{
    for (gui::win::FontSetting& s : m_settings)
        s.resetProperties();
    m_hotEntryFilled = true;
    setColours(rgb(0, 0, 0), rgb(0x00, 0x78, 0xD7), rgb(0xFF, 0xFF, 0xFF));
}

void Basic::setColours(Colour text, Colour highlight, Colour third)
{
    m_highlight = highlight;
    m_ground = third;
    m_settings[static_cast<std::size_t>(FontRole::Normal)].setTextColour(text);
    // The highlighted text is the popup's ground on the highlight, made to stand out from it.
    m_settings[static_cast<std::size_t>(FontRole::Highlighted)].setTextColour(readableOn(third, {highlight}));
    // Disabled text is a blend halfway between the text colour and the popup ground.
    m_settings[static_cast<std::size_t>(FontRole::Disabled)].setTextColour(halfway(text, third));
}

gui::text::Extent Basic::measureCaption(std::string_view caption, const gui::win::FontBase& font) const
{
    // Measures with this thread's text engine as one unbroken line. The 0 is passed as the
    // engine's last argument.
    return gui::text::TextEngine::forThisThread().measure(caption, font, text::Flow::SingleLine, 0);
}

int Basic::getItemHeight(const gui::win::FontBase& font, double scale) const
{
    return lineHeight(font) + 2 * scalePixels(kItemPadding, scale);
}

int Basic::getSeparatorHeight(double scale) const
{
    return scalePixels(kSeparator, scale);
}

// For example, at scale 1 with a 16-pixel line height the mark column is 24. A 50-pixel caption
// then gives 24 + 4 + 50 + 8 + 16 = 102. A 40-pixel shortcut adds 24 + 40.
int Basic::getItemWidth(std::string_view text, std::string_view shortcut, const gui::win::FontBase& font,
                        double scale) const
{
    // The mark column is as wide as an item is high.
    int width = getItemHeight(font, scale) + scalePixels(kTextGap, scale) + measureCaption(text, font).width +
                scalePixels(kTextEnd, scale) + scalePixels(kArrowColumn, scale);
    if (!shortcut.empty())
        width += scalePixels(kShortcutGap, scale) + measureCaption(shortcut, font).width;
    return width;
}

int Basic::getPopupBorder(double scale) const
{
    return scalePixels(kBorder, scale);
}

int Basic::getScrollArrowHeight(double scale) const
{
    return scalePixels(kScrollArrow, scale);
}

void Basic::paintBarEntry(cairo_t* cr, const MenuBarEntry& entry)
{
    const Rect& r = entry.rect;
    if (r.isEmpty() || entry.font == nullptr)
        return;
    const int one = scalePixels(1, paintScale(cr));
    // Only the caption box moves with the state; the highlight fill always covers the entry's full
    // rectangle.
    Rect box = r;
    if (entry.state == MouseState::Hover)
        box = box.offset(-one, -one);
    else if (entry.state == MouseState::Pressed)
        box = box.offset(one, one);
    // The entry's font is copied so the highlighted text colour can be set without changing the
    // font the entry passed in.
    if (m_hotEntryFilled && entry.state != MouseState::Normal) {
        fillRect(cr, r, m_highlight);
        gui::win::FontBase highlighted = *entry.font;
        highlighted.setTextColour(getHighlightTextColour());
        drawTextLine(cr, entry.caption, highlighted, box, kAlignCentre);
        return;
    }
    drawTextLine(cr, entry.caption, *entry.font, box, kAlignCentre);
}

void Basic::paintPopup(cairo_t* cr, const Rect& rect)
{
    // The popup's ground is drawn first, then a one-pixel frame in the highlight colour at its
    // edge.
    fillRect(cr, rect, m_ground);
    setSourceColour(cr, m_highlight);
    fillFrame(cr, rect, scalePixels(1, paintScale(cr)));
}

void Basic::paintItem(cairo_t* cr, const MenuItemFace& item)
{
    const Rect& r = item.rect;
    if (r.isEmpty() || item.font == nullptr)
        return;
    const double scale = paintScale(cr);
    // No font is swapped here, unlike in paintBarEntry. The text, check mark, radio dot and
    // submenu arrow all take item.font's colour.
    const Colour ink = item.font->getTextColour();
    if (item.highlighted)
        fillRect(cr, r, m_highlight);
    // The mark column is a square as wide as the item is high, which matches the first term of
    // getItemWidth.
    const Rect mark = Rect::fromSize(r.left, r.top, r.height(), r.height());
    if (item.mark == MenuMark::Check) {
        drawGlyph(cr, "#Check", inset(mark, scalePixels(3, scale)), ink);
    } else if (item.mark == MenuMark::Radio) {
        setSourceColour(cr, ink);
        // The dot's radius is 0.16 of the item height, rounded. A 24-pixel item gets round(3.84) =
        // 4.
        cairo_arc(cr, mark.left + mark.width() / 2.0, mark.top + mark.height() / 2.0, std::round(mark.height() * 0.16),
                  0, 2 * M_PI);
        cairo_fill(cr);
    }
    const int arrow = scalePixels(kArrowColumn, scale);
    if (item.submenu)
        drawGlyph(cr, "#Right", Rect{r.right - arrow, r.top, r.right, r.bottom}, ink);
    // The caption and the shortcut share one box. The shortcut is right-aligned in it and stops
    // before the arrow column, whether or not the item has a submenu.
    const Rect box{mark.right + scalePixels(kTextGap, scale), r.top, r.right - arrow, r.bottom};
    drawTextLine(cr, item.text, *item.font, box, kAlignLeft);
    if (!item.shortcut.empty())
        drawTextLine(cr, item.shortcut, *item.font, box, kAlignRight);
}

void Basic::paintSeparator(cairo_t* cr, const Rect& rect)
{
    const double scale = paintScale(cr);
    const int one = scalePixels(1, scale);
    // The line stops kTextGap short of each side and is centred vertically. In a 7-pixel separator
    // at scale 1, it sits 3 pixels down.
    const int side = scalePixels(kTextGap, scale);
    fillRect(cr, Rect::fromSize(rect.left + side, rect.top + (rect.height() - one) / 2, rect.width() - 2 * side, one),
         m_highlight);
}

void Basic::paintScrollArrow(cairo_t* cr, const Rect& rect, bool up, bool enabled)
{
    const Colour ink = setting(enabled ? FontRole::Normal : FontRole::Disabled).getTextColour();
    // The glyph is a square as tall as the arrow strip, centred across its width.
    const int side = rect.height();
    const int left = rect.left + (rect.width() - side) / 2;
    drawGlyph(cr, up ? "#Up" : "#Down", Rect::fromSize(left, rect.top, side, side), ink);
}

}  // namespace s::gui::drawer::menu::win
