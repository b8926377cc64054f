// The look without a skin: the default drawers, painted into a canvas.
#include "gui/drawer/ButtonBasic.h"
#include "gui/drawer/CheckBoxBasic.h"
#include "gui/drawer/DrawerSlot.h"
#include "gui/drawer/ListBoxThin.h"
#include "gui/drawer/ListHeaderThin.h"
#include "gui/drawer/MenuBasic.h"
#include "gui/drawer/ScrollBarThin.h"
#include "gui/drawer/StatusBarBasic.h"
#include "gui/drawer/TextLine.h"
#include "gui/drawer/WindowBasic.h"
#include "gui/text/Font.h"
#include "support/PixelCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace s::gui;
using namespace s::gui::drawer;
using s::platform::Rect;
using s::testing::PixelCanvas;

class ScaleTest : public ::testing::TestWithParam<int> {};

TEST_P(ScaleTest, TheWindowFillsItsOwnBackgroundInsideTheSunkenEdge)
{
    // `e` is the device pixels per logical pixel, so each edge band is `e` pixels thick: at scale
    // 2 the outer shadow covers columns 0 and 1, the inner shadow 2 and 3, and the window colour
    // starts at column 4.
    const int e = GetParam();
    PixelCanvas c(40 * e, 30 * e, 0x123456, e);
    window::win::Basic drawer;
    drawer.paintFrame(c.cr(), {40 * e, 30 * e, fromRgbHex(0xF0F0F0), true});
    const int mid = 15 * e;
    EXPECT_EQ(c.at(0, mid), 0xA0A0A0u) << "outer shadow";
    EXPECT_EQ(c.at(e - 1, mid), 0xA0A0A0u);
    EXPECT_EQ(c.at(e, mid), 0x696969u) << "inner shadow";
    EXPECT_EQ(c.at(2 * e, mid), 0xF0F0F0u) << "the window's colour";
    // The right edge is light, outer then inner, mirroring the shadow on the left; the bottom row
    // is light and the top row is shadow.
    EXPECT_EQ(c.at(40 * e - 1, mid), 0xFFFFFFu) << "outer light";
    EXPECT_EQ(c.at(40 * e - 1 - e, mid), 0xE3E3E3u) << "inner light";
    EXPECT_EQ(c.at(20 * e, 30 * e - 1), 0xFFFFFFu);
    EXPECT_EQ(c.at(20 * e, 0), 0xA0A0A0u);

    PixelCanvas plain(40, 30, 0x123456, e);
    drawer.paintFrame(plain.cr(), {40, 30, fromRgbHex(0xF0F0F0), false});
    // Without the sunken edge the whole canvas is filled with the window colour.
    EXPECT_EQ(plain.count(0xF0F0F0), 40 * 30) << "no edge asked for";
    // The inset is the edge's two logical pixels when an edge is asked for, and zero otherwise.
    EXPECT_EQ(drawer.getClientInset(true), 2);
    EXPECT_EQ(drawer.getClientInset(false), 0);
    EXPECT_EQ(drawer.backgroundFor(fromRgbHex(0x445566)), fromRgbHex(0x445566));
    EXPECT_TRUE(drawer.region(40, 30).empty());
}

TEST_P(ScaleTest, TheGripIsSixLightSquaresWithGreyOnesBehind)
{
    const int e = GetParam();
    PixelCanvas c(20 * e, 20 * e, 0x000000, e);
    button::win::Basic drawer;
    ButtonFace face;
    face.rect = Rect::fromSize(0, 0, 20 * e, 20 * e);
    // A text starting with '#' names a glyph, which is drawn in place of text.
    face.text = "#Resizer";
    drawer.drawButton(c.cr(), face);
    // Six light squares of 2 by 2 logical pixels each, which is 4·e·e device pixels apiece.
    EXPECT_EQ(c.count(0xFFFFFF), 6 * 4 * e * e);
    const int w = 20 * e;
    EXPECT_EQ(c.at(w - 3 * e, w - 11 * e), 0xFFFFFFu) << "the light square at (w-3, h-11)";
    // Each light square has a grey square one logical pixel up and to the left.
    EXPECT_EQ(c.at(w - 3 * e - e, w - 11 * e - e), 0xB8B5A1u) << "its grey one a pixel up and left";
    EXPECT_EQ(c.at(w - 11 * e, w - 3 * e), 0xFFFFFFu) << "the light square at (w-11, h-3)";
    // The canvas's black fill survives away from the squares, because the grip paints no button
    // face.
    EXPECT_EQ(c.at(2, 2), 0x000000u) << "no face: the grip is flat";
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaleTest, ::testing::Values(1, 2));

struct ButtonLook {
    const char* name;
    MouseState state;
    bool enabled;
    bool pushed;
    bool isDefault;
    std::uint32_t border;
    std::uint32_t face;
};

class ButtonBasicTest : public ::testing::TestWithParam<ButtonLook> {};

TEST_P(ButtonBasicTest, EachStateHasItsFaceAndFrame)
{
    const ButtonLook& look = GetParam();
    PixelCanvas c(60, 20);
    button::win::Basic drawer;
    win::Font font;
    ButtonFace face;
    face.rect = Rect::fromSize(0, 0, 60, 20);
    face.mouseState = look.state;
    face.enabled = look.enabled;
    face.pushed = look.pushed;
    face.isDefault = look.isDefault;
    face.font = &font;
    face.text = "";
    drawer.drawButton(c.cr(), face);
    // The border is sampled at the left edge's middle and at the bottom-right corner, the face at
    // the centre.
    EXPECT_EQ(c.at(0, 10), look.border);
    EXPECT_EQ(c.at(59, 19), look.border);
    EXPECT_EQ(c.at(30, 10), look.face);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ButtonBasicTest,
    ::testing::Values(ButtonLook{"Normal", MouseState::Normal, true, false, false, 0xADADAD, 0xE1E1E1},
                      ButtonLook{"Hot", MouseState::Hover, true, false, false, 0x0078D7, 0xE5F1FB},
                      ButtonLook{"Pressed", MouseState::Pressed, true, false, false, 0x005499, 0xCCE4F7},
                      ButtonLook{"Pushed", MouseState::Normal, true, true, false, 0x005499, 0xCCE4F7},
                      ButtonLook{"Default", MouseState::Normal, true, false, true, 0x0078D7, 0xE1E1E1},
                      ButtonLook{"Disabled", MouseState::Hover, false, false, false, 0xBFBFBF, 0xE1E1E1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ButtonBasicGlyphTest, AGlyphIsDrawnInTheTextColourNotAsText)
{
    PixelCanvas c(30, 20);
    button::win::Basic drawer;
    win::Font font;
    font.setTextColour(fromRgbHex(0xFF0000));
    ButtonFace face;
    face.rect = Rect::fromSize(0, 0, 30, 20);
    face.font = &font;
    // '#Stop' selects the stop glyph, which is painted in the font's text colour.
    face.text = "#Stop";
    drawer.drawButton(c.cr(), face);
    // The stop glyph is a filled square in the middle.
    EXPECT_EQ(c.at(15, 10), 0xFF0000u);
    EXPECT_GT(c.count(0xFF0000), 40);
    // A button drawer's disabled font uses the system's grey text colour.
    EXPECT_EQ(drawer.getSetting(IButtonDrawer::FontRole::Disabled).getTextColour(), system_colour::kGrayText);
}

TEST(CheckBoxBasicTest, TheBoxIsFramedDarkBlueWhileHotAndTicksWhenChecked)
{
    checkbox::win::Basic drawer;
    win::Font font;
    const auto paint = [&](PixelCanvas& c, bool checked, bool enabled, MouseState state) {
        drawer.drawCheckBox(c.cr(), Rect::fromSize(0, 0, 80, 20), "", font, checked, enabled, state);
    };
    PixelCanvas plain(80, 20);
    paint(plain, false, true, MouseState::Normal);
    // The frame is found as the bounding box of the frame colour, and each later state is checked
    // against the same rectangle.
    const Rect frame = plain.boundsOf(0x333333);
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_EQ(frame.width(), frame.height()) << "a square box";
    EXPECT_EQ(plain.at(frame.left + frame.width() / 2, frame.top + frame.height() / 2), 0xFFFFFFu) << "white inside";
    // No pixels near black inside the frame, within a tolerance of 30, means there is no tick.
    EXPECT_EQ(plain.countIn(frame, 0x000000, 30), 0) << "no tick";

    PixelCanvas hot(80, 20);
    paint(hot, false, true, MouseState::Hover);
    // Hovering changes only the frame's colour; its place and size stay the same.
    EXPECT_EQ(hot.boundsOf(0x0078D7), frame);

    PixelCanvas checked(80, 20);
    paint(checked, true, true, MouseState::Normal);
    EXPECT_GT(checked.countIn(frame, 0x000000, 30), 5) << "the tick";

    PixelCanvas disabled(80, 20);
    paint(disabled, true, false, MouseState::Normal);
    EXPECT_EQ(disabled.boundsOf(0xBCBCBC), frame);
}

TEST(ListBoxDefaultTest, RowsShadeSelectAndMakeRoomForTheIcon)
{
    listbox::win::Thin drawer;
    win::Font font;
    font.inheritFrom(drawer.getSetting(IListBoxDrawer::FontRole::Row));
    ListCell cell;
    cell.rect = Rect::fromSize(0, 0, 120, 20);
    cell.text = "abc";
    cell.font = &font;
    // Alternate shading applies to odd rows only: row 0 stays white, row 1 is shaded.
    cell.alternate = true;

    PixelCanvas even(120, 20);
    drawer.paintCell(even.cr(), cell);
    EXPECT_EQ(even.at(110, 10), 0xFFFFFFu);
    cell.row = 1;
    PixelCanvas odd(120, 20);
    drawer.paintCell(odd.cr(), cell);
    EXPECT_EQ(odd.at(110, 10), 0xF3F3F3u) << "the alternate background of odd rows";
    EXPECT_GT(odd.count(0x000000, 80), 5) << "the text";

    cell.row = 0;
    cell.selected = true;
    cell.fullRowSelect = true;
    PixelCanvas full(120, 20);
    drawer.paintCell(full.cr(), cell);
    // With full-row select both corners of the cell are in the selection colour.
    EXPECT_EQ(full.at(1, 1), 0x0078D7u);
    EXPECT_EQ(full.at(118, 18), 0x0078D7u);

    // Without full-row select a band runs from the text's left edge to 4 pixels past its end.
    cell.fullRowSelect = false;
    PixelCanvas band(120, 20);
    drawer.paintCell(band.cr(), cell);
    // The text is placed in the cell inset by 4 on each side, as the drawer places it, so the
    // band's ends can be checked against it: from x = 4 to `text.right` + 3.
    const Rect text = placeTextLine("abc", font, Rect{4, 0, 116, 20}, kAlignLeft);
    EXPECT_EQ(band.at(3, 1), 0xFFFFFFu);
    EXPECT_EQ(band.at(4, 1), 0x0078D7u);
    EXPECT_EQ(band.at(text.right + 3, 1), 0x0078D7u);
    EXPECT_EQ(band.at(text.right + 4, 1), 0xFFFFFFu);

    // An icon column: a 13-pixel square at (4, 2), the text 3 pixels after it.
    cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* paint = cairo_create(icon);
    cairo_set_source_rgb(paint, 1, 0, 0);
    cairo_paint(paint);
    cairo_destroy(paint);
    cell.selected = false;
    cell.iconColumn = true;
    cell.icon = icon;
    PixelCanvas withIcon(120, 20);
    drawer.paintCell(withIcon.cr(), cell);
    // The text starts at 4 + 13 + 3 = 20: the square's left edge, its width, then the gap.
    const Rect square = Rect::fromSize(4, 2, 13, 13);
    EXPECT_EQ(withIcon.at(10, 8), 0xFF0000u);
    // Red pixels, within a tolerance of 100, lie only inside the square: the 4 by 4 icon is scaled
    // into 13 by 13 and drawn nowhere else.
    EXPECT_EQ(withIcon.boundsOf(0xFF0000, 100).unite(square), square) << "scaled into the square, no further";
    EXPECT_GE(withIcon.boundsOf(0x000000, 80).left, 20) << "the text after the square";
    cairo_surface_destroy(icon);

    PixelCanvas mark(120, 20);
    drawer.paintInsertionMark(mark.cr(), Rect::fromSize(0, 5, 120, 20));
    // The insertion mark is a two-pixel line in the selection colour along the top of the given
    // rectangle.
    EXPECT_EQ(mark.boundsOf(0x0078D7), Rect::fromSize(0, 5, 120, 2));
}

TEST(StatusBarBasicTest, ALightGradientUnderAThinLine)
{
    PixelCanvas c(50, 20);
    statusbar::win::Basic drawer;
    drawer.paintBar(c.cr(), Rect::fromSize(0, 0, 50, 20));
    EXPECT_EQ(c.at(10, 0), 0xD7D7D7u);
    // Below a one-pixel line at row 0, a gradient runs from about F8F8F8 to about E3E3E3 at the
    // bottom row, within a tolerance of 4.
    EXPECT_TRUE(c.near(10, 1, 0xF8F8F8, 4));
    EXPECT_TRUE(c.near(10, 19, 0xE3E3E3, 4));
    EXPECT_EQ(drawer.getPreferredHeight(), 20);
}

TEST(MenuDefaultTest, ItemsShowHighlightMarksArrowsAndSeparators)
{
    menu::win::Basic drawer;
    win::Font normal;
    normal.inheritFrom(drawer.getSetting(IMenuDrawer::FontRole::Normal));
    win::Font highlighted;
    highlighted.inheritFrom(drawer.getSetting(IMenuDrawer::FontRole::Highlighted));
    const int h = drawer.getItemHeight(normal, 1.0);
    MenuItemFace item;
    item.rect = Rect::fromSize(0, 0, 160, h);
    item.text = "Item";
    item.font = &normal;
    item.mark = MenuMark::Check;

    PixelCanvas check(160, h, 0xFFFFFF);
    drawer.paintItem(check.cr(), item);
    // The mark column is an h-by-h square at the item's left; the text lies to its right.
    const Rect markColumn = Rect::fromSize(0, 0, h, h);
    EXPECT_GT(check.countIn(markColumn, 0x000000, 60), 4) << "the tick";
    EXPECT_GT(check.countIn(Rect{h, 0, 160, h}, 0x000000, 60), 4) << "the text";

    item.mark = MenuMark::Radio;
    item.highlighted = true;
    item.font = &highlighted;
    item.submenu = true;
    // A grey background, so the highlight's fill shows wherever it is painted.
    PixelCanvas radio(160, h, 0x808080);
    drawer.paintItem(radio.cr(), item);
    EXPECT_EQ(radio.at(1, 1), 0x0078D7u) << "the highlight";
    EXPECT_EQ(radio.at(h / 2, h / 2), 0xFFFFFFu) << "the radio dot in the highlighted text colour";
    // The submenu arrow sits in the last 16 pixels and is drawn in the highlighted text colour.
    EXPECT_GT(radio.countIn(Rect{160 - 16, 0, 160, h}, 0xFFFFFF, 60), 4) << "the submenu arrow";

    PixelCanvas separator(160, 7, 0xFFFFFF);
    drawer.paintSeparator(separator.cr(), Rect::fromSize(0, 0, 160, 7));
    // A separator 7 rows tall has its line on row 3, inset 4 on each side: 160 − 8 = 152 wide.
    EXPECT_EQ(separator.boundsOf(0x0078D7), Rect::fromSize(4, 3, 152, 1));
    // The separator height scales: 7 at scale 1 becomes 14 at scale 2.
    EXPECT_EQ(drawer.getSeparatorHeight(2.0), 14);
    // An item is wider than the mark column plus the 16-pixel arrow column, even with no shortcut.
    EXPECT_GT(drawer.getItemWidth("Item", {}, normal, 1.0), h + 16);

    // A shortcut widens the item and is written at its right, before the arrow's column.
    EXPECT_GT(drawer.getItemWidth("Item", "Ctrl+E", normal, 1.0), drawer.getItemWidth("Item", {}, normal, 1.0) + 24);
    MenuItemFace withKeys;
    withKeys.rect = Rect::fromSize(0, 0, 200, h);
    withKeys.text = "Clear Log";
    withKeys.shortcut = "Ctrl+X";
    withKeys.font = &normal;
    PixelCanvas keys(200, h, 0xFFFFFF);
    drawer.paintItem(keys.cr(), withKeys);
    // The shortcut ends just before the arrow's column, in the 40 pixels left of it; with no
    // submenu, that column stays empty.
    EXPECT_GT(keys.countIn(Rect{200 - 16 - 40, 0, 200 - 16, h}, 0x000000, 100), 5) << "the shortcut, right-aligned";
    EXPECT_EQ(keys.countIn(Rect{200 - 16, 0, 200, h}, 0x000000, 100), 0) << "nothing in the arrow's column";
}

TEST(DrawerSlotTest, TheChosenDrawerElseTheSkinsElseTheDefault)
{
    // A drawer that counts its `recycle` calls, so the test can see when the slot gives an owned
    // drawer back.
    struct Counted final : public IStatusBarDrawer {
        int recycled = 0;
        int getPreferredHeight() const override { return 1; }
        Colour getColour() const override { return 0; }
        void paintBar(cairo_t*, const Rect&) override {}
        const char* getClassName() const override { return "s_gui_testing_Counted"; }
        s::base::IObject* newInstance() const override { return nullptr; }
        void recycle() override { ++recycled; }
        void reset() override {}
    };
    DrawerSlot<IStatusBarDrawer> slot;
    EXPECT_TRUE(slot.isDefault());
    EXPECT_EQ(&slot.get(), &DrawerKind<IStatusBarDrawer>::fallback());
    // `follow` with no skin returns false, because the slot is already on the default.
    EXPECT_FALSE(slot.follow(nullptr)) << "still the default";

    Counted own;
    // The second argument marks the drawer as owned by the slot; `choose` returns true only when
    // the drawer changes.
    EXPECT_TRUE(slot.choose(&own, true, nullptr));
    EXPECT_EQ(&slot.get(), &own);
    EXPECT_FALSE(slot.choose(&own, true, nullptr)) << "chosen already";
    // Choosing null goes back to the default and recycles the owned drawer exactly once.
    EXPECT_TRUE(slot.choose(nullptr, false, nullptr));
    EXPECT_EQ(own.recycled, 1) << "an owned drawer goes back when it is replaced";
    EXPECT_TRUE(slot.isDefault());
}

}  // namespace
