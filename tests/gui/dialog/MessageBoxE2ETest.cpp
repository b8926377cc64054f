// The message box on a private X server, over a toolkit window in a skin and in German (the
// program's own language pack), with and without a window manager: driven by xdotool, looked at
// in screenshots.
#include "Eventually.h"
#include "ScreenCapture.h"
#include "WindowManager.h"
#include "foundation/HiddenCharacters.h"
#include "gui/component/Window.h"
#include "gui/dialog/MessageBoxDialog.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/ThinWindow.h"
#include "gui/win/MessageBox.h"
#include "lang/Localizer.h"
#include "lang/PackLoader.h"
#include "lang/TextIds.h"
#include "platform/x11/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using s::testing::eventually;
using s::testing::runCommand;
using namespace s::gui::win;

// Holds a window's position and size as parsed from xdotool; fields it does not report stay 0.
struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The visible window titled exactly name, 0 when none; its geometry in *geometry.
unsigned long shownWindow(const std::string& name, Geometry* geometry)
{
    std::string ids;
    // ^ and $ anchor the name, so only an exact title matches. strtoul reads the first id in the
    // output and gives 0 when there is none.
    runCommand("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null", &ids);
    const unsigned long id = std::strtoul(ids.c_str(), nullptr, 10);
    if (id == 0)
        return 0;
    std::string shell;
    runCommand("xdotool getwindowgeometry --shell " + std::to_string(id), &shell);
    std::istringstream lines(shell);
    // The --shell output is KEY=value lines. rfind at position 0 tests the prefix, and value()
    // parses what follows the key.
    for (std::string line; std::getline(lines, line);) {
        const auto value = [&](const char* key) { return std::atoi(line.c_str() + std::string(key).size()); };
        if (line.rfind("X=", 0) == 0)
            geometry->x = value("X=");
        else if (line.rfind("Y=", 0) == 0)
            geometry->y = value("Y=");
        else if (line.rfind("WIDTH=", 0) == 0)
            geometry->width = value("WIDTH=");
        else if (line.rfind("HEIGHT=", 0) == 0)
            geometry->height = value("HEIGHT=");
    }
    return id;
}

// One screenshot case: skin, whether a window manager runs, pack language, question text and the
// No button's expected label.
struct BoxCase {
    const char* name;
    const char* skin;
    bool windowManager;
    const char* language;  // of the program's pack
    const char* question;
    const char* no;        // the No button's text in that language
};

// Soll das Protokoll in den Ordner gespeichert werden? (with a name set in between)
const char* const kGerman = "Das Protokoll hat 1.204 Zeilen. Soll es vor dem Beenden im Ordner %s gespeichert werden? "
                            "Ungespeicherte Zeilen gehen sonst verloren.";
// Written right to left; its %s takes the isolated folder name, as the German text's does.
const char* const kArabic = "يحتوي السجل على 1204 سطرًا. هل تريد حفظه في المجلد %s قبل الإنهاء؟ وإلا ستضيع الأسطر غير "
                            "المحفوظة.";

class MessageBoxE2ETest : public ::testing::TestWithParam<BoxCase> {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(OSTREL_SCREENSHOTS_DIR);
        std::ifstream pack(OSTREL_LANGUAGE_PACK, std::ios::binary);
        std::stringstream text;
        text << pack.rdbuf();
        localizer.reset(s::thread::take<s::lang::Localizer>());
        // The pack must yield a count above 30 before a language can be picked by name.
        ASSERT_GT(s::lang::readLanguagePack(*localizer, text.str()), 30u);
        localizer->selectLanguageByName(GetParam().language);
        skinner.reset(s::gui::drawer::skin::makeSkinner());
        skinner->selectSkin(GetParam().skin);
        // The window manager starts before the owner is created, so the owner is shown under it.
        if (GetParam().windowManager)
            startWindowManager();
        owner = s::thread::take<Window>();
        owner->setBounds(100, 80, 640, 420);
        owner->setTitle("Quillon Ostrel");
        owner->setSkinner(skinner.get());
        owner->bindLocalizer(localizer.get());
        // runMessageBox becomes the owner's maker, the same one the style names in the test.
        ASSERT_TRUE(owner->create({&s::platform::x11::windowSystem(), nullptr, &s::gui::dialog::runMessageBox}));
        owner->show(s::platform::SW_SHOW);
        // Half a second lets the owner be mapped before the test looks for windows.
        runCommand("xdotool sleep 0.5");
    }
    void TearDown() override
    {
        // An assertion in SetUp can return before owner is set, so it may still be null here.
        if (owner != nullptr)
            owner->recycle();
        s::testing::stopWindowManager(m_windowManager);
    }
    void startWindowManager()
    {
        std::string error;
        m_windowManager = s::testing::startOpenbox(&error);
        ASSERT_NE(m_windowManager, 0) << error;
    }
    void shoot(const std::string& file)
    {
        // A short pause lets drawing settle before the screen is captured.
        runCommand("xdotool sleep 0.3");
        s::testing::Image shot;
        std::string error;
        ASSERT_TRUE(s::testing::captureWindow(0, &shot, &error)) << error;
        EXPECT_TRUE(s::testing::writePng(shot, std::string(OSTREL_SCREENSHOTS_DIR) + "/" + file));
    }

    s::thread::PooledPtr<s::lang::Localizer> localizer;
    s::thread::PooledPtr<s::gui::drawer::Skinner> skinner;
    Window* owner = nullptr;

private:
    int m_windowManager = 0;
};

// A question over the window in its language and skin (German: Ja and Nein; Arabic, right to
// left, with a name isolated in it), centred on it; Tab takes the focus to No, and Enter answers
// with it.
TEST_P(MessageBoxE2ETest, AQuestionInTheWindowsLanguageAndSkinAnswersByKeyboard)
{
    const BoxCase& c = GetParam();
    ASSERT_EQ(localizer->getText(s::lang::text::kMessageBoxNo), c.no);
    std::string question = c.question;
    // The placeholder is replaced by the folder path as wrapped by isolatedVisibly.
    question.replace(question.find("%s"), 2, s::base::isolatedVisibly("/home/anna/Protokolle/Dienstag"));
    MessageBoxStyle style;
    style.skinner = skinner.get();
    style.localizer = localizer.get();
    style.maker = &s::gui::dialog::runMessageBox;
    const s::platform::WindowId ownerId = owner->getWindowId();
    // showMessageBox blocks until it is answered, so it runs on its own thread while this thread
    // drives the keyboard.
    auto answer = std::async(std::launch::async, [&] { return showMessageBox(ownerId, question, MessageBoxKind::Question, style); });

    Geometry box;
    unsigned long id = 0;
    // eventually retries until a visible window with the box's exact title exists; id keeps its X
    // id for the keystrokes.
    ASSERT_TRUE(eventually([&] { return (id = shownWindow("Ostrel", &box)) != 0; })) << "no box appeared";
    Geometry window;
    ASSERT_NE(shownWindow("Quillon Ostrel", &window), 0u);
    // Centring within 2 pixels is checked only without a window manager, since a manager may place
    // the box itself.
    if (!GetParam().windowManager) {
        EXPECT_NEAR(box.x + box.width / 2, window.x + window.width / 2, 2);
        EXPECT_NEAR(box.y + box.height / 2, window.y + window.height / 2, 2);
    }
    EXPECT_LE(box.width, 520) << "the text wraps";
    const std::string name = std::string("msgbox-question-") + c.name;
    shoot(name + ".png");

    runCommand("xdotool key --window " + std::to_string(id) + " Tab");
    shoot(name + "-tab.png");
    // wait_for(0s) only polls, so the answer must still be pending after Tab.
    EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout) << "Tab only moves the focus";
    runCommand("xdotool key --window " + std::to_string(id) + " Return");
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
    // false is the No answer, the button that Tab moved the focus to.
    EXPECT_FALSE(answer.get()) << "Enter pressed the focused " << c.no;
    EXPECT_TRUE(eventually([&] { Geometry gone; return shownWindow("Ostrel", &gone) == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Skins, MessageBoxE2ETest,
                         ::testing::Values(BoxCase{"german-black", "Black", false, "German", kGerman, "Nein"},
                                           BoxCase{"german-sky-blue", "Sky Blue", false, "German", kGerman, "Nein"},
                                           BoxCase{"german-sky-blue-openbox", "Sky Blue", true, "German", kGerman, "Nein"},
                                           BoxCase{"arabic-classic-lg", "Classic LG", false, "Arabic", kArabic, "لا"}),
                         [](const auto& test) {
                             // gtest parameter names may hold only letters, digits and
                             // underscores, so the hyphens are dropped.
                             std::string name = test.param.name;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
