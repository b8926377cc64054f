/*
 * Tests that the display check writes one line naming DISPLAY and returns 1 when DISPLAY is unset,
 * and returns 0 for a headless window system.
 */
#include "gui/win/DisplayCheck.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "platform/x11/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace s::platform;
using namespace s::gui::win;
namespace hl = s::platform::headless;

TEST(DisplayCheckTest, NoDisplayGivesOneLineNamingDisplayAndAFailureStatus)
{
    unsetenv("DISPLAY");
    char* text = nullptr;
    std::size_t size = 0;
    // The memory stream fills text and size only once it is closed, so fclose comes before the
    // string is built, and free then releases the buffer.
    FILE* out = open_memstream(&text, &size);
    EXPECT_EQ(checkDisplay(x11::windowSystem(), out), 1);
    std::fclose(out);
    const std::string line(text, size);
    free(text);
    EXPECT_EQ(line, "ostrel: cannot open the X display: DISPLAY is not set\n");

    hl::HeadlessWindowSystem headless;
    EXPECT_EQ(checkDisplay(headless, stderr), 0);
}

}  // namespace
