#include "app/ApplicationFixture.h"
#include "app/about/About3.h"

#include "app/win/AppBase.h"
#include "app/win/AppFrame.h"
#include "app/win/AppWindow.h"
#include "FitProbe.h"
#include "gui/component/Window.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/ThinWindow.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "settings/RegistryStore.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace {

using s::gui::dialogs::About3;
using s::gui::win::Window;
using namespace s::platform;
namespace hl = s::platform::headless;
namespace text = s::lang::text;

// The About window runs on a thread of its own; the main window on the test's.
class About3Test : public s::testing::ApplicationFixture {
protected:
    void SetUp() override
    {
        ApplicationFixture::SetUp();
        display = system.openDisplay(nullptr);
        ownerFrame = std::make_unique<s::app::win::AppFrame>();
        owner = &ownerFrame->window();
        // The About window is made with its owner's services, on their window system.
        ASSERT_TRUE(owner->createIn(*display, {&system, desktop.get(), nullptr}));
        ownerFrame->attach(appWindow.get(), false);
        ownerFrame->show(true, true);
        hl::pump(*display);
    }
    void TearDown() override
    {
        About3::end();
        owner->clearListeners();
        ownerFrame.reset();
        display.reset();
    }

    About3& open()
    {
        About3* about = About3::showAbout(*app, *owner);
        EXPECT_NE(about, nullptr);
        about->setPageOpener([this](const std::string& page) {
            std::lock_guard lock(openedLock);
            opened.push_back(page);
            return true;
        });
        hl::pump(*display);
        return *about;
    }
    bool ownerTakesInput() { return owner->getNativeWindow()->isEnabled(); }
    // A click on a component of the About window, through its display (another thread's).
    static void clickOn(Window& window, s::gui::win::Component& target)
    {
        Display* about = nullptr;
        Point centre;
        window.runOnThread([&] {
            about = &window.getNativeWindow()->display();
            centre = {target.getScreenX() + target.getWidth() / 2, target.getScreenY() + target.getHeight() / 2};
        });
        hl::movePointer(*about, centre);
        hl::click(*about, 1, centre);
    }
    // The About window's thread serves its input when nothing is sent to it: wait for the result.
    bool served(const std::function<bool()>& done)
    {
        for (int i = 0; i < 300 && !done(); ++i) {
            display->serveOnce(10);
        }
        return done();
    }

    hl::HeadlessWindowSystem system;
    std::unique_ptr<Display> display;
    std::unique_ptr<s::app::win::AppFrame> ownerFrame;
    Window* owner = nullptr;
    std::vector<std::string> pages()
    {
        std::lock_guard lock(openedLock);
        return opened;
    }

    std::mutex openedLock;
    std::vector<std::string> opened;  // on the About window's thread
};

TEST_F(About3Test, TheOwnerTakesNoInputWhileAboutIsShownAndAgainAfterClose)
{
    About3& about = open();
    ASSERT_TRUE(about.isShowing());
    Window* shown = about.getContentWindow();
    EXPECT_EQ(shown->getTitle(), "Version Information");
    EXPECT_FALSE(ownerTakesInput());
    // Asked again while shown: the same window comes forward; nothing is rebuilt.
    About3::showAbout(*app, *owner);
    EXPECT_EQ(about.getContentWindow(), shown);
    EXPECT_FALSE(ownerTakesInput());

    clickOn(*shown, *about.content().closeButton);
    EXPECT_TRUE(served([&] { return !about.isShowing() && ownerTakesInput(); }));
    EXPECT_FALSE(about.isShowing());
    EXPECT_TRUE(ownerTakesInput());
    // Shown again: a fresh window, the last one gone back to its pool.
    open();
    EXPECT_TRUE(about.isShowing());
    EXPECT_FALSE(ownerTakesInput());
}

TEST_F(About3Test, TheLinksOpenTheShownAddressAndTheDonationPage)
{
    About3& about = open();
    clickOn(*about.getContentWindow(), *about.content().link);
    ASSERT_TRUE(served([&] { return pages().size() == 1; }));
    ASSERT_NE(about.content().donation, nullptr);
    clickOn(*about.getContentWindow(), *about.content().donation);
    ASSERT_TRUE(served([&] { return pages().size() == 2; }));
    s::lang::Localizer& texts = *app->getLocalizer();
    const std::vector<std::string> shown = pages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], about.content().link->getText());
    EXPECT_EQ(shown[0], texts.getText(text::kMakerSiteAddress));
    EXPECT_EQ(shown[1], texts.getText(text::kDonationPageAddress));
}

TEST_F(About3Test, TheNextShowingFollowsTheLanguage)
{
    About3& about = open();
    about.closeWindow();
    hl::pump(*display);
    app->getLocalizer()->selectLanguageByName("German");
    hl::pump(*display);
    open();
    std::string title;
    about.getContentWindow()->runOnThread([&] { title = about.getContentWindow()->getTitle(); });
    EXPECT_EQ(title, app->getLocalizer()->getText(text::kAboutTitle));
    EXPECT_NE(title, "Version Information");
}

// In each of the 34 languages, at 96 and at 192 DPI, the About window is large enough for its
// texts: the address link and the donation box were cut at its stored 340 × 285.
TEST_F(About3Test, TheWindowHoldsItsTextsWholeInEveryLanguageAndAtEveryScale)
{
    s::lang::Localizer& localizer = *app->getLocalizer();
    for (const double dpi : {96.0, 192.0}) {
        system.desktop().dpi = dpi;
        for (std::size_t i = 0; i < localizer.getLanguageCount(); ++i) {
            localizer.selectLanguageByName(localizer.getLanguage(i)->getEnglishName());
            hl::pump(*display);
            About3& about = open();
            std::vector<std::string> cut;
            Window& shown = *about.getContentWindow();
            shown.runOnThread([&] { cut = s::gui::testing::cutCaptions(shown); });
            EXPECT_EQ(cut, std::vector<std::string>{}) << localizer.getLanguage(i)->getEnglishName() << " at " << dpi;
            about.closeWindow();
            hl::pump(*display);
        }
    }
}

TEST_F(About3Test, ClosingTheOwnerClosesAboutFirstAndEndsTheModalState)
{
    About3& about = open();
    ASSERT_FALSE(ownerTakesInput());
    owner->close();
    hl::pump(*display);
    EXPECT_TRUE(ownerFrame->isClosed());
    EXPECT_FALSE(about.isShowing());
    EXPECT_TRUE(ownerTakesInput());
}

}  // namespace
