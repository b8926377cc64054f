/*
 * Tests the shell's commands against a headless window system: each test runs commands through the
 * registry and checks what they change in the frame, the app window's settings, the View menu's
 * check marks and the autostart desktop entry. SetUp redirects XDG_CONFIG_HOME into the fixture's
 * temporary folder, opens a display, creates and attaches the frame, builds the shell over the
 * registry, and then makes a View menu the registry follows, so running a command updates its mark
 * there. TearDown takes these apart in reverse order, ending the registry's following before the
 * menu is recycled. The page test replaces the opener so addresses are recorded instead of opened.
 */
#include "app/ApplicationFixture.h"
#include "app/shell/ShellCommands.h"

#include "app/IAppWindow.h"
#include "app/win/AppBase.h"
#include "app/win/AppFrame.h"
#include "app/win/AppWindow.h"
#include "gui/command/CommandRegistry.h"
#include "gui/component/Window.h"
#include "gui/drawer/Skinner.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"
#include "gui/skin/ThinWindow.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "platform/DynamicLibrary.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "settings/RegistryStore.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "view/CommandIds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using s::app::MiddleClickAction;
using s::app::shell::ShellCommands;
namespace fa = s::file::gui::dialogs::fileaccess;
using s::gui::win::PopupMenu;

// app, appWindow and folder are the base fixture's.
class ShellCommandsTest : public s::testing::ApplicationFixture {
protected:
    void SetUp() override
    {
        ApplicationFixture::SetUp();
        // The autostart entry is written under this folder, never under the user's own
        // configuration.
        s::testing::ScopedEnvironment::set("XDG_CONFIG_HOME", (folder.path() / "config").c_str());
        display = system.openDisplay(nullptr);
        frame = std::make_unique<s::app::win::AppFrame>();
        // A failed assertion here leaves SetUp, and gtest then skips the test body.
        ASSERT_TRUE(frame->window().createIn(*display, app->getWindowServices()));
        frame->attach(appWindow.get(), false);
        // The shell is given the registry, so the commands the tests run through it reach the
        // shell.
        shell = std::make_unique<ShellCommands>(*app, *frame, commands);
        // The View menu's items of the shell, marked from the commands.
        viewMenu = s::gui::win::makePopupMenu("View", nullptr);
        // Only the three commands whose marks the tests read are items of this menu.
        for (int command : {fa::kKeepOnTopCommand, fa::kMiddleClickCommand, fa::kStartWithSessionCommand})
            viewMenu->addItem(commands.makeItem(command, app->getLocalizer()));
        // Following makes each run of a command set or clear its item's mark.
        commands.follow(*viewMenu);
    }
    void TearDown() override
    {
        // Unfollowed first, so the registry holds no pointer to a recycled menu; the shell goes
        // before the frame it was built over.
        commands.unfollow(*viewMenu);
        shell.reset();
        viewMenu->recycle();
        frame.reset();
        display.reset();
    }
    std::string entryPath() const
    {
        // The file name carries the version part that autostartName returns.
        return (folder.path() / "config" / "autostart" / "Quillon Ostrel 1.11.desktop").string();
    }

    s::testing::ScopedEnvironment configuration{"XDG_CONFIG_HOME"};
    s::platform::headless::HeadlessWindowSystem system;
    std::unique_ptr<s::platform::Display> display;
    std::unique_ptr<s::app::win::AppFrame> frame;
    // Released by recycle() in TearDown, not by delete.
    PopupMenu* viewMenu = nullptr;
    s::gui::CommandRegistry commands;
    std::unique_ptr<ShellCommands> shell;
};

TEST_F(ShellCommandsTest, StartingWithTheSessionWritesTheEntryUnderTheProductsEnglishName)
{
    // The product's name stays English whatever the language; the version part follows it.
    app->getLocalizer()->selectLanguageByName("German");
    // Even in German the name stays English.
    EXPECT_EQ(ShellCommands::autostartName(*app->getLocalizer()), "Quillon Ostrel 1.11");
    // The first run turns starting with the session on and writes the entry; the second run below
    // turns it off again.
    ASSERT_TRUE(commands.run(fa::kStartWithSessionCommand));
    EXPECT_TRUE(viewMenu->isChecked(fa::kStartWithSessionCommand));
    std::ifstream in(entryPath());
    std::stringstream text;
    text << in.rdbuf();
    const std::string executable = s::platform::executablePath();
    // Matched with a newline on each side, so only a whole line counts; the Name line has no
    // version although the file name does.
    EXPECT_NE(text.str().find("\nName=Quillon Ostrel\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\nExec=" + executable + " -startup\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\nPath=" + s::platform::executableFolder() + "\n"), std::string::npos);

    ASSERT_TRUE(commands.run(fa::kStartWithSessionCommand));
    // Turning it off removes the file and clears the mark.
    EXPECT_FALSE(std::filesystem::exists(entryPath()));
    EXPECT_FALSE(viewMenu->isChecked(fa::kStartWithSessionCommand));
}

// Started with --watch, the session starts it watching the same folders, each quoted as the
// Desktop Entry format asks (reserved characters in double quotes, '"', '`', '$' and '\'
// escaped, '%' doubled, then the backslashes doubled again for the string value).
TEST_F(ShellCommandsTest, TheSessionsStartKeepsTheWatchedFoldersQuoted)
{
    // One folder with a space, one with each character the quoting must escape, and one that needs
    // no quotes.
    shell->setWatchFolders({"/home/u/My Files", "/srv/$HOME \"q\" `x` 100%", "/plain"});
    ASSERT_TRUE(commands.run(fa::kStartWithSessionCommand));
    std::ifstream in(entryPath());
    std::stringstream text;
    text << in.rdbuf();
    const std::string executable = s::platform::executablePath();
    // Traced: "$HOME" becomes \$HOME in the Exec quoting and \\$HOME once backslashes are doubled
    // for the string value; '"' becomes \\" and '`' becomes \\`; "100%" becomes 100%%; /plain has
    // no reserved character and stays unquoted.
    EXPECT_NE(text.str().find("\nExec=" + executable +
                              R"( -startup --watch "/home/u/My Files" --watch "/srv/\\$HOME \\"q\\" \\`x\\` 100%%" --watch /plain)"
                              "\n"),
              std::string::npos)
        << text.str();
}

TEST_F(ShellCommandsTest, AnEntryThatCannotBeWrittenLeavesTheMarkOff)
{
    std::filesystem::create_directories(folder.path() / "config");
    // A file where the autostart folder belongs, so the entry cannot be written; the command still
    // reports itself handled.
    std::ofstream(folder.path() / "config" / "autostart") << "a file where the folder should be";
    ASSERT_TRUE(commands.run(fa::kStartWithSessionCommand));
    EXPECT_FALSE(viewMenu->isChecked(fa::kStartWithSessionCommand));
    EXPECT_FALSE(shell->isStartingWithSession());
}

TEST_F(ShellCommandsTest, TheViewMenusTogglesChangeTheWindowAndItsSettings)
{
    // One run changes the frame, the menu's mark and the window's stored setting together.
    ASSERT_TRUE(commands.run(fa::kKeepOnTopCommand));
    EXPECT_TRUE(frame->isKeepOnTop());
    EXPECT_TRUE(viewMenu->isChecked(fa::kKeepOnTopCommand));
    EXPECT_TRUE(appWindow->getKeepOnTop());
    // Two runs go from Iconize to DoNothing and back; the mark is off for DoNothing.
    ASSERT_TRUE(commands.run(fa::kMiddleClickCommand));
    EXPECT_EQ(appWindow->getMiddleClickAction(), MiddleClickAction::DoNothing);
    EXPECT_FALSE(viewMenu->isChecked(fa::kMiddleClickCommand));
    ASSERT_TRUE(commands.run(fa::kMiddleClickCommand));
    EXPECT_EQ(appWindow->getMiddleClickAction(), MiddleClickAction::Iconize);
    // A number the shell never registered returns false.
    EXPECT_FALSE(commands.run(501)) << "not a command of the shell";
}

TEST_F(ShellCommandsTest, TheProductsPagesOpenFromTheLanguagePack)
{
    std::vector<std::string> opened;
    // Returning true tells the shell the page opened; no browser is started.
    shell->setPageOpener([&](const std::string& page) {
        opened.push_back(page);
        return true;
    });
    // The commands run in the order of the expected addresses below, so the vector compares
    // element by element.
    for (int command : {fa::kSoftwarePageCommand, fa::kTellDevelopersCommand, fa::kMoreSoftwareCommand,
                        fa::kCommercialUseCommand})
        EXPECT_TRUE(commands.run(command));
    s::lang::Localizer& texts = *app->getLocalizer();
    namespace text = s::lang::text;
    EXPECT_EQ(opened, (std::vector<std::string>{texts.getText(text::kProductPageAddress),
                                                texts.getText(text::kFeedbackPageAddress),
                                                texts.getText(text::kMoreSoftwareAddress),
                                                texts.getText(text::kCommercialUseAddress)}));
}

}  // namespace
