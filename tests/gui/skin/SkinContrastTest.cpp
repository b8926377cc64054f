// Every skin's glyphs, check marks and texts stand out from what they are painted on by a
// contrast ratio of at least 3:1, measured on real renders of the skins' drawers: the most
// contrasting pixel of each mark against the ground the drawer paints it on.
#include "gui/base/Contrast.h"
#include "gui/drawer/IButtonDrawer.h"
#include "gui/drawer/ICheckBoxDrawer.h"
#include "gui/drawer/IListBoxDrawer.h"
#include "gui/drawer/IListHeaderDrawer.h"
#include "gui/drawer/IMenuDrawer.h"
#include "gui/skin/SkinColours.h"
#include "gui/skin/ThinWindow.h"
#include "gui/text/Font.h"
#include "gui/text/FontSetting.h"
#include "support/PixelCanvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

namespace {

using namespace s::gui;
using namespace s::gui::drawer;
using s::platform::Rect;
using s::testing::PixelCanvas;
using skin::SkinColours;

// The largest contrast between a pixel of the area and the ground.
double markContrast(const PixelCanvas& canvas, const Rect& area, Colour ground)
{
    // Starts at 1.0, the ratio of a colour to itself. An empty area therefore scores 1.0 and falls
    // below the threshold.
    double best = 1.0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x)
            best = std::max(best, contrastRatio(fromRgbHex(canvas.at(x, y)), ground));
    }
    return best;
}

// Owns the canvas, so the mark area and its ground travel with the render they describe.
struct Render {
    std::unique_ptr<PixelCanvas> canvas;
    Rect mark;      // where the glyph, mark or text is
    Colour ground;  // what it is painted on
};

// A label for the report and the function that renders this part in a given skin.
struct Part {
    const char* what;
    std::function<Render(ISkin&, const SkinColours&)> render;
};

Render titleGlyph(ISkin& skin, const SkinColours& c, const char* glyph, bool pushed)
{
    // A title-bar button on the window's ground (filled with C9 while pushed).
    auto canvas = std::make_unique<PixelCanvas>(17, 17, toRgbHex(c[1]));
    win::Font font;
    ButtonFace face;
    face.rect = Rect::fromSize(0, 0, 17, 17);
    face.text = glyph;
    face.font = &font;
    // Flat: no frame ring; the mark area 3..13 also stays clear of the edges.
    face.drawerFlag = false;
    face.pushed = pushed;
    skin.getButtonDrawer()->drawButton(canvas->cr(), face);
    return {std::move(canvas), Rect::fromSize(3, 3, 11, 11), pushed ? c[9] : c[1]};
}

Render checkBox(ISkin& skin, const SkinColours& c, bool caption)
{
    ICheckBoxDrawer& drawer = *skin.getCheckBoxDrawer();
    win::Font font;
    // The font takes the drawer's Normal role, so the caption carries the skin's own text colour.
    font.inheritFrom(drawer.getSetting(ICheckBoxDrawer::FontRole::Normal));
    auto canvas = std::make_unique<PixelCanvas>(90, 20, toRgbHex(c[1]));
    drawer.drawCheckBox(canvas->cr(), Rect::fromSize(0, 0, 90, 20), "Create", font, true, true, MouseState::Normal);
    // The tick inside the box (its frame left out), or the caption after it.
    return {std::move(canvas), caption ? Rect{22, 0, 90, 20} : Rect{4, 4, 11, 13}, c[1]};
}

Render menuItem(ISkin& skin, const SkinColours& c, bool highlighted)
{
    IMenuDrawer& drawer = *skin.getMenuDrawer();
    win::Font font;
    font.inheritFrom(drawer.getSetting(highlighted ? IMenuDrawer::FontRole::Highlighted : IMenuDrawer::FontRole::Normal));
    // The grey pre-fill is painted over: paintPopup and paintItem must lay down the ground the
    // test measures against, C1, or C4 for a highlighted item.
    auto canvas = std::make_unique<PixelCanvas>(120, 24, 0x808080);
    drawer.paintPopup(canvas->cr(), Rect::fromSize(0, 0, 120, 24));
    MenuItemFace face;
    face.rect = Rect::fromSize(2, 2, 116, 20);
    face.text = "Deutsch";
    face.font = &font;
    face.highlighted = highlighted;
    face.mark = MenuMark::Check;
    face.submenu = true;
    drawer.paintItem(canvas->cr(), face);
    // The mark area is the item inset by one more pixel, which keeps the popup frame out.
    return {std::move(canvas), Rect::fromSize(3, 3, 114, 18), highlighted ? c[4] : c[1]};
}

Render headerCaption(ISkin& skin, const SkinColours& c)
{
    IListHeaderDrawer& drawer = *skin.getListHeaderDrawer();
    win::Font font;
    // The header has a single font setting, with no roles.
    font.inheritFrom(drawer.getSetting());
    auto canvas = std::make_unique<PixelCanvas>(80, 17, 0x808080);
    drawer.paintStrip(canvas->cr(), Rect::fromSize(0, 0, 80, 17));
    drawer.paintCell(canvas->cr(), {Rect::fromSize(0, 0, 80, 17), "Name", &font, MouseState::Normal, 0});
    // The caption is measured against C9, the header strip's fill.
    return {std::move(canvas), Rect::fromSize(2, 1, 70, 15), c[9]};
}

Render listText(ISkin& skin, const SkinColours& c, int row, bool selected)
{
    IListBoxDrawer& drawer = *skin.getListBoxDrawer();
    win::Font font;
    font.inheritFrom(drawer.getSetting(selected ? IListBoxDrawer::FontRole::Selected : IListBoxDrawer::FontRole::Row));
    auto canvas = std::make_unique<PixelCanvas>(100, 17, 0x808080);
    drawer.paintBackground(canvas->cr(), Rect::fromSize(0, 0, 100, 17));
    ListCell cell;
    cell.rect = Rect::fromSize(0, 0, 100, 17);
    cell.text = "report.txt";
    cell.font = &font;
    cell.row = row;
    cell.alternate = true;
    cell.selected = selected;
    cell.fullRowSelect = true;
    drawer.paintCell(canvas->cr(), cell);
    // The ground follows the row: C9 when selected; otherwise, with alternate set, odd rows lie on
    // C13 and even rows on C11. Row 1 gives C13.
    return {std::move(canvas), Rect::fromSize(2, 1, 96, 15), selected ? c[9] : (row % 2 == 1 ? c[13] : c[11])};
}

// Every part is rendered in every skin of the table and compared with kReadableContrast.
TEST(SkinContrastTest, GlyphsMarksAndTextsReachThreeToOneInEverySkin)
{
    const std::vector<Part> parts{
        {"title-bar glyph #X", [](ISkin& s, const SkinColours& c) { return titleGlyph(s, c, "#X", false); }},
        {"title-bar glyph #_", [](ISkin& s, const SkinColours& c) { return titleGlyph(s, c, "#_", false); }},
        {"pushed title-bar glyph #OnTop", [](ISkin& s, const SkinColours& c) { return titleGlyph(s, c, "#OnTop", true); }},
        {"check mark", [](ISkin& s, const SkinColours& c) { return checkBox(s, c, false); }},
        {"check box caption", [](ISkin& s, const SkinColours& c) { return checkBox(s, c, true); }},
        {"menu item", [](ISkin& s, const SkinColours& c) { return menuItem(s, c, false); }},
        {"highlighted menu item", [](ISkin& s, const SkinColours& c) { return menuItem(s, c, true); }},
        {"header caption", [](ISkin& s, const SkinColours& c) { return headerCaption(s, c); }},
        {"list row", [](ISkin& s, const SkinColours& c) { return listText(s, c, 0, false); }},
        {"alternate list row", [](ISkin& s, const SkinColours& c) { return listText(s, c, 1, false); }},
        {"selected list row", [](ISkin& s, const SkinColours& c) { return listText(s, c, 0, true); }},
    };
    // Shortfalls are collected rather than asserted one by one, so a single run lists every skin
    // and part below the threshold, each with its ratio.
    std::ostringstream faults;
    for (const SkinColours& colours : skin::skinTable()) {
        // Each skin is built from its table row and released at the end of its iteration.
        s::thread::PooledPtr<skin::ThinWindow> skin(skin::makeThinWindowSkin(colours));
        for (const Part& part : parts) {
            const Render r = part.render(*skin, colours);
            const double ratio = markContrast(*r.canvas, r.mark, r.ground);
            if (ratio < kReadableContrast)
                faults << colours.name << ": " << part.what << " " << ratio << "\n";
        }
    }
    EXPECT_EQ(faults.str(), "");
}

TEST(SkinContrastTest, ReadableInksMoveOnlyAsFarAsTheyMust)
{
    // contrastRatio runs from 1 (identical colours) to 21 (black on white).
    EXPECT_NEAR(contrastRatio(rgb(0, 0, 0), rgb(255, 255, 255)), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(rgb(0x77, 0x77, 0x77), rgb(0x77, 0x77, 0x77)), 1.0, 1e-9);
    // Already readable: kept.
    EXPECT_EQ(readableOn(fromRgbHex(0x444444), {fromRgbHex(0xFFFFFF)}), fromRgbHex(0x444444));
    // The Yellow skin's accent on its ground: darkened just past 3:1, its hue kept.
    const Colour accent = readableOn(fromRgbHex(0xE0CE00), {fromRgbHex(0xFCFF5B)});
    // Between 3.0 and 3.3: the accent is moved only just far enough to pass.
    EXPECT_GE(contrastRatio(accent, fromRgbHex(0xFCFF5B)), 3.0);
    EXPECT_LT(contrastRatio(accent, fromRgbHex(0xFCFF5B)), 3.3);
    // Red stays above blue, so the colour does not drift toward another hue.
    EXPECT_GT(red(accent), blue(accent));
    // White on a light ground goes toward black; a light grey on black stays light.
    EXPECT_LT(red(readableOn(fromRgbHex(0xFFFFFF), {fromRgbHex(0xE0CE00)})), 0x80);
    // An ink that already contrasts enough is returned unchanged.
    EXPECT_EQ(readableOn(fromRgbHex(0xB0B0B0), {fromRgbHex(0x000000)}), fromRgbHex(0xB0B0B0));
}

}  // namespace
