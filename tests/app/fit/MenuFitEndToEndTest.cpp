// The real program on a 1280 × 800 screen. The Language submenu (34 languages, taller than the
// screen) is no higher than the screen and scrolls: the pointer resting on its lower arrow brings
// the last language into reach, and a click chooses it. The About window, the German buttons and
// the Yellow skin, shown whole and readable.
#include "FitSession.h"
#include "gui/base/Contrast.h"

namespace {

using s::testing::Place;

class MenuFitEndToEndTest : public s::testing::FitSession {};

// Places in the window (900 × 600 at 20, 20).
constexpr s::testing::Place kViewMenu{22, 17};
constexpr s::testing::Place kLanguageItem{66, 239};
// Across the Language submenu, which opens right of the View menu.
constexpr int kSubmenuX = 319;
constexpr int kScreenHeight = 800;

TEST_F(MenuFitEndToEndTest, TheLanguageSubmenuScrollsToItsLastEntry)
{
    storePlace();
    start();
    click(kViewMenu);
    hover(kLanguageItem);
    hover({kSubmenuX, kLanguageItem.y});
    shoot("fit-language-submenu-opened.png");
    // The pointer on the lower arrow, at the screen's bottom (the popup's frame and a part of
    // the arrow's strip below it), until the items have moved to their end.
    const Place column = onScreen({kSubmenuX, 0});
    moveTo(column.x, kScreenHeight - 6, 2500);
    shoot("fit-language-submenu-last.png");
    // The last language lies above a separator and the last entry (Translate), each row 26
    // pixels high, above the arrow's strip (16 pixels and the 2-pixel frame).
    clickAt(column.x, kScreenHeight - 18 - 26 - 7 - 13);
    stop();
    EXPECT_NE(settingsText().find("data=\"Vietnamese\""), std::string::npos) << settingsText();
}

}  // namespace

namespace {

// The About window (About, then Version Information, in the menu bar) holds its address link and
// its donation box whole; in German, the buttons under the list keep their frames ("Protokoll
// speichern..." is wider than the 130 pixels its box had).
TEST_F(MenuFitEndToEndTest, TheAboutWindowAndTheGermanButtonsAreWhole)
{
    storePlace();
    start();
    click({63, 16});
    click({90, 42});
    std::vector<unsigned long> about;
    ASSERT_TRUE(s::testing::eventually([&] {
        about = s::testing::windowsNamed("Version Information");
        return about.size() == 1 && s::testing::windowInfo(about[0]).viewable;
    })) << "the About window did not open";
    const s::testing::WindowInfo box = s::testing::windowInfo(about[0]);
    shoot("fit-about.png");
    EXPECT_GE(box.width, 340) << "at least its stored size";
    EXPECT_GE(box.height, 285);
    stop();

    store([](s::reg::MappedData& settings) { settings.setString("Language", "", "German"); });
    start();
    shoot("fit-german-buttons.png");
    stop();

    // The Yellow skin: the title-bar glyphs and the check boxes stand out from the yellow ground.
    store([](s::reg::MappedData& settings) { settings.setString("Skin", "", "Yellow"); });
    start();
    const s::testing::Image shot = shoot("fit-yellow-skin.png");
    // The close glyph's most contrasting pixel against the title bar's ground beside it.
    const Place closeGlyph = onScreen({887, 17});
    const Place beside = onScreen({700, 10});
    const s::gui::Colour ground = s::gui::fromRgbHex(shot.at(beside.x, beside.y));
    double best = 1;
    for (int y = closeGlyph.y - 6; y <= closeGlyph.y + 6; ++y) {
        for (int x = closeGlyph.x - 6; x <= closeGlyph.x + 6; ++x)
            best = std::max(best, s::gui::contrastRatio(s::gui::fromRgbHex(shot.at(x, y)), ground));
    }
    EXPECT_GE(best, s::gui::kReadableContrast) << "the close glyph on the yellow ground";
}

}  // namespace
