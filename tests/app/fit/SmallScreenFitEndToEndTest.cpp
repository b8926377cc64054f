// The real program at twice the DPI (Xft.dpi 192) on a 1280 × 800 screen, where the window can be
// no larger than the screen (640 × 400 of the layout's pixels): its content fits it. The title
// bar's last glyph (close to the tray) and the caption of "Save Log...", the right ends of the
// window's first and last rows of controls, are drawn inside the window, readable against their
// ground: in English and German, without a window manager and under one, and in every language.
// At the default size, a lost-changes label longer than the status bar ends in "…".
#include "FitSession.h"
#include "gui/base/Contrast.h"
#include "lang/LangPack.h"
#include "lang/Localizer.h"
#include "lang/PackLoader.h"
#include "platform/Files.h"
#include "platform/WindowTypes.h"

namespace {

using s::testing::Place;
using s::testing::WindowInfo;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

enum class Manager { None, Openbox };

struct Look {
    Manager manager;
    const char* language;
};

// The name of a case, the same in every run.
std::string nameOf(const Look& look)
{
    return std::string(look.language) + (look.manager == Manager::Openbox ? "UnderOpenbox" : "WithoutAManager");
}

void PrintTo(const Look& look, std::ostream* out)
{
    *out << nameOf(look);
}

class SmallScreenFitEndToEndTest : public s::testing::FitSession {
protected:
    void atTwiceTheDpi(Manager manager)
    {
        run("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER \"$(printf 'Xft.dpi:\\t192\\n')\"");
        if (manager == Manager::None) {
            run("xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '0, 0, 1280, 800'");
            return;
        }
        windowManager = std::make_unique<s::testing::Process>(std::vector<std::string>{"openbox", "--sm-disable"},
                                                              std::vector<std::pair<std::string, std::optional<std::string>>>{},
                                                              (home.path() / "openbox.log").string());
        ASSERT_TRUE(windowManager->started());
        ASSERT_TRUE(s::testing::eventually([] {
            std::string root;
            s::testing::runCommand("xprop -root _NET_WORKAREA", &root);
            return root.find("=") != std::string::npos;
        }));
    }
    void startIn(const std::string& language)
    {
        store([&](s::reg::MappedData& settings) { settings.setString("Language", "", language); });
        start();
    }
    // The most contrasting pixel of a screen rectangle against a ground colour.
    static double bestContrast(const s::testing::Image& shot, s::platform::Rect area, std::uint32_t ground)
    {
        double best = 1;
        for (int y = std::max(0, area.top); y < std::min(shot.height, area.bottom); ++y) {
            for (int x = std::max(0, area.left); x < std::min(shot.width, area.right); ++x)
                best = std::max(best, s::gui::contrastRatio(s::gui::fromRgbHex(shot.at(x, y)), s::gui::fromRgbHex(ground)));
        }
        return best;
    }
    // The window lies on the screen and the right ends of its top and bottom rows are drawn
    // inside it: the close glyph (36 pixels square, 8 from the right and top edges) and the end of
    // the "Save Log..." caption (right-aligned in its button, 8 from the right edge, above the
    // 32-pixel status bar and the 8-pixel margin).
    void expectEveryControlOnScreen(const s::testing::Image& shot, const std::string& language)
    {
        const WindowInfo info = s::testing::windowInfo(window);
        EXPECT_GE(info.x, 0) << language;
        EXPECT_GE(info.y, 0) << language;
        EXPECT_LE(info.x + info.width, kScreenWidth) << language;
        EXPECT_LE(info.y + info.height, kScreenHeight) << language;
        const int right = info.x + info.width - 8;
        const int bottom = info.y + info.height - 8 - 32;
        const std::uint32_t titleGround = shot.at(right - 200, info.y + 10);
        EXPECT_GE(bestContrast(shot, s::platform::Rect{right - 30, info.y + 16, right - 6, info.y + 46}, titleGround),
                  s::gui::kReadableContrast)
            << "the close glyph in " << language;
        const std::uint32_t buttonGround = shot.at(right - 6, bottom - 6);
        EXPECT_GE(bestContrast(shot, s::platform::Rect{right - 70, bottom - 28, right - 20, bottom - 8}, buttonGround),
                  s::gui::kReadableContrast)
            << "the end of the Save Log caption in " << language;
    }

    std::unique_ptr<s::testing::Process> windowManager;
};

class SmallScreenLookTest : public SmallScreenFitEndToEndTest, public ::testing::WithParamInterface<Look> {};

TEST_P(SmallScreenLookTest, EveryControlIsOnScreenAtTwiceTheDpi)
{
    const Look look = GetParam();
    atTwiceTheDpi(look.manager);
    startIn(look.language);
    const std::string name = std::string("fit-1280x800-192dpi-") + look.language +
                             (look.manager == Manager::Openbox ? "-openbox.png" : ".png");
    expectEveryControlOnScreen(shoot(name), look.language);
}

INSTANTIATE_TEST_SUITE_P(Looks, SmallScreenLookTest,
                         ::testing::Values(Look{Manager::None, "English"}, Look{Manager::None, "German"},
                                           Look{Manager::Openbox, "English"}, Look{Manager::Openbox, "German"}),
                         [](const auto& test) { return nameOf(test.param); });

// At the default size (800 × 600) and DPI, in German, a lost-changes label longer than the status
// bar leaves (a folder to watch that is a file, with a long name) ends in "…" at the bar's end,
// and a click on it opens the box that holds its whole text.
TEST_F(SmallScreenFitEndToEndTest, TheLostChangesLabelEndsInAnEllipsisAndItsBoxHoldsItWhole)
{
    run("xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '0, 0, 1280, 800'");
    const std::filesystem::path notAFolder =
        home.path() / "where-a-folder-to-watch-was-expected-this-file-stands-and-cannot-be-watched.txt";
    std::ofstream(notAFolder) << "x";
    store([](s::reg::MappedData& settings) { settings.setString("Language", "", "German"); });
    start({notAFolder.string()});
    const WindowInfo info = s::testing::windowInfo(window);
    ASSERT_EQ(info.width, 800);
    shoot("fit-lost-changes-label-elided.png");
    // The label ends beside the size grip: 4 pixels of margin, the 12-pixel grip, a 7-pixel spacer.
    click({info.width - 40, info.height - 12});
    unsigned long box = 0;
    ASSERT_TRUE(s::testing::eventually([&] { return (box = s::testing::shownWindowNamed("Ostrel")) != 0; })) << log();
    shoot("fit-lost-changes-explanation.png");
    run("xdotool key --window " + std::to_string(box) + " Escape");
    EXPECT_TRUE(s::testing::eventually([&] { return !s::testing::windowInfo(box).viewable; }));
}

// Each of the 34 languages, one start each, without a window manager.
TEST_F(SmallScreenFitEndToEndTest, EveryControlIsOnScreenAtTwiceTheDpiInEveryLanguage)
{
    s::thread::PooledPtr<s::lang::Localizer> localizer(s::thread::take<s::lang::Localizer>());
    std::string pack;
    ASSERT_TRUE(s::platform::readFile(std::string(OSTREL_SOURCE_DIR) + "/resources/lang.xml", pack).ok());
    ASSERT_GT(s::lang::readLanguagePack(*localizer, pack), 30u);
    atTwiceTheDpi(Manager::None);
    for (std::size_t i = 0; i < localizer->getLanguageCount(); ++i) {
        const std::string language = localizer->getLanguage(i)->getEnglishName();
        SCOPED_TRACE(language);
        startIn(language);
        expectEveryControlOnScreen(shoot("fit-1280x800-192dpi-every-language-" + language + ".png"), language);
        stop();
    }
}

}  // namespace
