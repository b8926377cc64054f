#include "app/win/RunningCopy.h"

#include "platform/Messages.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using s::app::win::RunningCopy;
using namespace s::platform;

// The main window: records the hand-overs it is passed.
class MainWindowProc final : public IWindowProc {
public:
    LResult windowProc(NativeWindow& window, unsigned code, WParam wParam, LParam lParam) override
    {
        if (code == RunningCopy::kHandOver)
            handOvers.push_back(static_cast<std::uint32_t>(wParam));
        return window.defaultProc(code, wParam, lParam);
    }
    std::vector<std::uint32_t> handOvers;
};

class RunningCopyTest : public ::testing::Test {
protected:
    // A second copy starting on another thread while this one serves its display.
    RunningCopy::Outcome startSecondCopy(RunningCopy& first, std::uint32_t userTime, std::uint32_t request = 0)
    {
        std::atomic<bool> done{false};
        RunningCopy::Outcome outcome = RunningCopy::Outcome::NoDisplay;
        std::thread second([&] {
            RunningCopy copy;
            outcome = copy.claimOrHandOver(system, userTime, request, nullptr);
            done = true;
        });
        while (!done.load())
            first.display()->serveOnce(10);
        second.join();
        return outcome;
    }

    headless::HeadlessWindowSystem system;
};

TEST_F(RunningCopyTest, TheFirstCopyClaimsAndASecondHandsOverToItsMainWindow)
{
    RunningCopy first;
    ASSERT_EQ(first.claimOrHandOver(system, 0, 0, nullptr), RunningCopy::Outcome::Claimed);

    // A second copy while the first is still making its main window: passed on once it is there.
    EXPECT_EQ(startSecondCopy(first, 1111), RunningCopy::Outcome::HandedOver);
    MainWindowProc mainProc;
    NativeWindow* mainWindow = first.display()->createWindow(WindowParams{}, &mainProc);
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_TRUE(mainProc.handOvers.empty());
    first.forwardTo(mainWindow->id());
    EXPECT_EQ(mainProc.handOvers, (std::vector<std::uint32_t>{1111}));

    EXPECT_EQ(startSecondCopy(first, 2222), RunningCopy::Outcome::HandedOver);
    EXPECT_EQ(mainProc.handOvers, (std::vector<std::uint32_t>{1111, 2222}));
    // Before its procedure goes: the display's end would send it the window's last messages.
    mainWindow->destroy();
}

TEST_F(RunningCopyTest, ACopyAfterTheFirstEndedClaimsItself)
{
    {
        RunningCopy first;
        ASSERT_EQ(first.claimOrHandOver(system, 0, 0, nullptr), RunningCopy::Outcome::Claimed);
    }
    RunningCopy next;
    EXPECT_EQ(next.claimOrHandOver(system, 0, 0, nullptr), RunningCopy::Outcome::Claimed);
}

// A second start with other folders is not lost in the hand-over: the first copy is told, after
// its main window came forward; one asking for the same is only brought forward.
TEST_F(RunningCopyTest, ASecondStartAskingToWatchSomethingElseIsTold)
{
    const std::uint32_t drives = RunningCopy::requestDigest({});
    const std::uint32_t home = RunningCopy::requestDigest({"/home"});
    const std::uint32_t homeAndSrv = RunningCopy::requestDigest({"/home", "/srv"});
    EXPECT_EQ(drives, 0u);
    EXPECT_NE(home, 0u);
    EXPECT_NE(home, homeAndSrv);
    EXPECT_NE(RunningCopy::requestDigest({"/a", "/bc"}), RunningCopy::requestDigest({"/ab", "/c"}));
    EXPECT_EQ(RunningCopy::requestDigest({"/home", "/srv"}), homeAndSrv);

    struct Case {
        const char* name;
        std::uint32_t first;
        std::uint32_t second;
        bool told;
    };
    const Case cases[] = {
        {"both the fixed drives", drives, drives, false},
        {"the same folders", homeAndSrv, homeAndSrv, false},
        {"folders after the drives", drives, home, true},
        {"the drives after folders", home, drives, true},
        {"other folders", home, homeAndSrv, true},
    };
    for (const Case& c : cases) {
        RunningCopy first;
        ASSERT_EQ(first.claimOrHandOver(system, 0, c.first, nullptr), RunningCopy::Outcome::Claimed) << c.name;
        MainWindowProc mainProc;
        NativeWindow* mainWindow = first.display()->createWindow(WindowParams{}, &mainProc);
        ASSERT_NE(mainWindow, nullptr);
        std::vector<std::size_t> handOversWhenTold;
        first.onOtherRequest([&] { handOversWhenTold.push_back(mainProc.handOvers.size()); });
        first.forwardTo(mainWindow->id());
        EXPECT_EQ(startSecondCopy(first, 3333, c.second), RunningCopy::Outcome::HandedOver) << c.name;
        EXPECT_EQ(mainProc.handOvers, std::vector<std::uint32_t>{3333}) << c.name;
        EXPECT_EQ(handOversWhenTold, c.told ? std::vector<std::size_t>{1} : std::vector<std::size_t>{}) << c.name;
        mainWindow->destroy();
    }
}

}  // namespace
