/*
 * Checks how a startup id is read: the launch time is the digits after the last "_TIME" marker,
 * and 0 is given when there is no marker, no digits, a non-digit follows or the number passes 32
 * bits. Taking the id from the environment also removes it, so a second take gives an empty
 * string.
 */
#include "platform/StartupId.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(StartupIdTest, TheLaunchTimeIsTheIdsEnding)
{
    EXPECT_EQ(s::platform::startupIdTime("gnome-shell-1234-host-ostrel-1_TIME98765"), 98765u);
    // With two markers only the digits after the last one count, giving 42 and not 1.
    EXPECT_EQ(s::platform::startupIdTime("a_TIME1_TIME42"), 42u);
    EXPECT_EQ(s::platform::startupIdTime("xdg-launch/a/b"), 0u);
    EXPECT_EQ(s::platform::startupIdTime("x_TIME"), 0u);
    EXPECT_EQ(s::platform::startupIdTime("x_TIME12ab"), 0u);
    EXPECT_EQ(s::platform::startupIdTime("x_TIME99999999999"), 0u) << "beyond 32 bits";
}

TEST(StartupIdTest, TakingTheIdLeavesItToNoOneElse)
{
    s::testing::ScopedEnvironment environment{"DESKTOP_STARTUP_ID"};
    s::testing::ScopedEnvironment::set("DESKTOP_STARTUP_ID", "launcher_TIME7");
    EXPECT_EQ(s::platform::takeStartupId(), "launcher_TIME7");
    EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr);
    EXPECT_EQ(s::platform::takeStartupId(), "");
}

}  // namespace
