// The drawers the skins give the list header, the scroll bars and the menus, painted in the
// colours of one skin.
#include "gui/drawer/TextLine.h"
#include "gui/skin/SkinColours.h"
#include "gui/skin/ThinWindow.h"
#include "gui/text/Font.h"
#include "gui/text/FontSetting.h"
#include "support/PixelCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace s::gui;
using namespace s::gui::drawer;
using s::platform::Rect;
using s::testing::PixelCanvas;

// Black Black II: C1 000000, C4 B0B0B0, C6 DDDDDD, C8 999999, C9 CCCCCC, C10 000000.
constexpr std::uint32_t kGround = 0x000000;
// kAccent is C4 (frames, dividers, highlights), kText is C6, kSecond is C8 (the scroll thumb's
// fill), kHeaderFill and kHeaderText are C9 and C10.
constexpr std::uint32_t kAccent = 0xB0B0B0;
constexpr std::uint32_t kText = 0xDDDDDD;
constexpr std::uint32_t kSecond = 0x999999;
constexpr std::uint32_t kHeaderFill = 0xCCCCCC;
constexpr std::uint32_t kHeaderText = 0x000000;

class SkinSlotDrawersTest : public ::testing::Test {
protected:
    // Picks the skin by its exact table name. ASSERT_NE in SetUp ends the test if no such skin is
    // found.
    void SetUp() override
    {
        for (const skin::SkinColours& c : skin::skinTable()) {
            if (c.name == "Black Black II")
                m_skin.reset(skin::makeThinWindowSkin(c));
        }
        ASSERT_NE(m_skin, nullptr);
    }
    // Dereferences the held skin; only valid once SetUp has found one.
    ISkin& skin() { return *m_skin; }

private:
    s::thread::PooledPtr<skin::ThinWindow> m_skin;
};

TEST_F(SkinSlotDrawersTest, HeaderCellsAreFlatFacesFramedWhileHotMovedWhilePressed)
{
    IListHeaderDrawer& drawer = *skin().getListHeaderDrawer();
    win::Font font;
    font.inheritFrom(drawer.getSetting());
    // The canvas starts as 0x123456 so that untouched pixels show. The strip spans 80 pixels and
    // the cell 60, so x=70 shows the strip alone.
    const auto paint = [&](MouseState state) {
        auto canvas = std::make_unique<PixelCanvas>(80, 17, 0x123456);
        drawer.paintStrip(canvas->cr(), Rect::fromSize(0, 0, 80, 17));
        drawer.paintCell(canvas->cr(), {Rect::fromSize(0, 0, 60, 17), "Name", &font, state, 0});
        return canvas;
    };
    const auto normal = paint(MouseState::Normal);
    EXPECT_EQ(normal->at(70, 8), kHeaderFill) << "the strip";
    EXPECT_EQ(normal->at(0, 0), kHeaderFill) << "no frame while normal";
    // The divider takes the cell's last column (x=59) and leaves its top and bottom rows in the
    // strip fill.
    EXPECT_EQ(normal->at(59, 8), kAccent) << "the divider at the cell's right edge";
    EXPECT_EQ(normal->at(59, 1), kHeaderFill) << "the divider leaves the edges free";
    const Rect caption = normal->boundsOf(kHeaderText, 40);
    ASSERT_FALSE(caption.isEmpty()) << "the caption in the header text colour";
    // The caption starts at least four pixels in from the cell's left edge.
    EXPECT_GE(caption.left, 4);

    // While hot the cell gets a frame in the accent colour on its top, bottom and left, and the
    // caption does not move.
    const auto hot = paint(MouseState::Hover);
    EXPECT_EQ(hot->at(0, 0), kAccent);
    EXPECT_EQ(hot->at(30, 16), kAccent);
    EXPECT_EQ(hot->at(0, 8), kAccent);
    EXPECT_EQ(hot->boundsOf(kHeaderText, 40), caption) << "hot: the caption stays";

    const auto pressed = paint(MouseState::Pressed);
    EXPECT_EQ(pressed->at(59, 0), kAccent);
    // Pressed moves the caption by exactly one pixel right and down.
    EXPECT_EQ(pressed->boundsOf(kHeaderText, 40), caption.offset(1, 1)) << "pressed: a pixel down and right";
    // Holds when the line height stays fixed and only the rest grows with the scale: with h(s) = L
    // + s·P, L = 15 and P = 4 give h(1) = 19 and h(2) = 23 = 2·19 − 15.
    EXPECT_EQ(drawer.getPreferredHeight(font, 2.0), 2 * drawer.getPreferredHeight(font, 1.0) - lineHeight(font));
}

TEST_F(SkinSlotDrawersTest, TheThumbIsFilledWithTheSecondColourAndLitWhileHotOrHeld)
{
    IScrollBarDrawer& drawer = *skin().getScrollBarDrawer();
    EXPECT_EQ(drawer.getThickness(), 15);
    const Rect thumb = Rect::fromSize(0, 0, 15, 40);
    // The thumb is painted on a canvas of its own size, filled with 0x123456 to show the free
    // margin.
    const auto paint = [&](MouseState state) {
        auto canvas = std::make_unique<PixelCanvas>(15, 40, 0x123456);
        drawer.paintThumb(canvas->cr(), thumb, true, state);
        return canvas;
    };
    const auto normal = paint(MouseState::Normal);
    EXPECT_EQ(normal->at(0, 20), 0x123456u) << "a pixel of the bar left free on each side";
    EXPECT_EQ(normal->at(1, 20), kAccent) << "the frame";
    EXPECT_EQ(normal->at(3, 3), kSecond) << "the fill";
    // Grip lines are counted only inside the frame (2..12 × 2..37).
    EXPECT_GT(normal->countIn(Rect{2, 2, 13, 38}, kAccent), 6) << "the grip lines";

    // Hover swaps the roles: the fill becomes the accent and the grip lines take the second
    // colour.
    const auto hot = paint(MouseState::Hover);
    EXPECT_EQ(hot->at(1, 20), kAccent);
    EXPECT_EQ(hot->at(3, 3), kAccent) << "lit";
    EXPECT_GT(hot->countIn(Rect{2, 2, 13, 38}, kSecond), 6) << "the grip lines in the second colour";

    // Held adds an inner frame in the second colour at x=2 on the lit fill.
    const auto held = paint(MouseState::Pressed);
    EXPECT_EQ(held->at(1, 20), kAccent);
    EXPECT_EQ(held->at(2, 20), kSecond) << "an inner frame while held";
    EXPECT_EQ(held->at(3, 3), kAccent);

    // A canvas with scale 2.0: the free margin and the frame width both double, to two pixels
    // each.
    PixelCanvas scaled(30, 80, 0x123456, 2.0);
    drawer.paintThumb(scaled.cr(), Rect::fromSize(0, 0, 30, 80), true, MouseState::Normal);
    EXPECT_EQ(scaled.at(1, 40), 0x123456u) << "at twice the scale, two pixels free";
    EXPECT_EQ(scaled.at(2, 40), kAccent);
    EXPECT_EQ(scaled.at(3, 40), kAccent) << "and a frame two pixels wide";
    EXPECT_EQ(scaled.at(4, 40), kSecond);
}

TEST_F(SkinSlotDrawersTest, MenuItemsCarryCheckAndRadioMarks)
{
    IMenuDrawer& drawer = *skin().getMenuDrawer();
    EXPECT_FALSE(drawer.isHotEntryFilled()) << "the skins leave hot bar entries unfilled";
    win::Font normal;
    normal.inheritFrom(drawer.getSetting(IMenuDrawer::FontRole::Normal));
    win::Font highlighted;
    highlighted.inheritFrom(drawer.getSetting(IMenuDrawer::FontRole::Highlighted));
    // The mark column is a square of one item height at the left of the item.
    const int h = drawer.getItemHeight(normal, 1.0);
    const Rect markColumn = Rect::fromSize(0, 0, h, h);
    const auto paint = [&](MenuMark mark, bool lit) {
        auto canvas = std::make_unique<PixelCanvas>(150, h, kGround);
        MenuItemFace item;
        item.rect = Rect::fromSize(0, 0, 150, h);
        item.text = "Black Black II";
        item.font = lit ? &highlighted : &normal;
        item.highlighted = lit;
        item.mark = mark;
        drawer.paintItem(canvas->cr(), item);
        return canvas;
    };
    const auto paintEmpty = [&](MenuMark mark) {
        auto canvas = std::make_unique<PixelCanvas>(150, h, kGround);
        // Aggregate initialisation by position, so it depends on the order of MenuItemFace's
        // members.
        drawer.paintItem(canvas->cr(), {Rect::fromSize(0, 0, 150, h), "", &normal, false, true, mark, false, {}});
        return canvas;
    };
    const auto plain = paint(MenuMark::None, false);
    // Without a mark the mark column has no text-coloured pixels, while the text to its right has
    // many.
    EXPECT_EQ(plain->countIn(markColumn, kText, 60), 0);
    EXPECT_GT(plain->countIn(Rect{h, 0, 150, h}, kText, 60), 10) << "the text in C6";

    const auto checked = paint(MenuMark::Check, false);
    EXPECT_GT(checked->countIn(markColumn, kText, 60), 5) << "the tick in the text colour";
    // An empty text draws only the radio dot, centred in the mark column.
    const auto radio = paintEmpty(MenuMark::Radio);
    EXPECT_EQ(radio->at(h / 2, h / 2), kText) << "the radio dot";
    EXPECT_EQ(radio->countIn(Rect{h, 0, 150, h}, kText, 60), 0) << "no text given: only the mark";

    // On a highlighted item the ground becomes C4, and the mark is drawn in C1 so that it stays
    // visible there.
    const auto lit = paint(MenuMark::Radio, true);
    EXPECT_EQ(lit->at(1, 1), kAccent) << "the highlight in C4";
    EXPECT_EQ(lit->at(h / 2, h / 2), kGround) << "the dot in C1 on the highlight";
    const auto litCheck = paint(MenuMark::Check, true);
    EXPECT_GT(litCheck->countIn(markColumn, kGround, 60), 5);

    PixelCanvas popup(60, 30, 0x123456);
    drawer.paintPopup(popup.cr(), Rect::fromSize(0, 0, 60, 30));
    // The popup has a frame in C4 at its edge and is filled with the window ground C1.
    EXPECT_EQ(popup.at(0, 15), kAccent) << "the popup's frame";
    EXPECT_EQ(popup.at(30, 15), kGround) << "on the window's background";
}

}  // namespace
