#include "gui/win/MessageBox.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace s::gui::win;

// Without a maker of boxes, what a box would say goes to standard error and the answer is No:
// nothing is lost, nothing is agreed to.
TEST(MessageBoxWithoutMaker, WritesTheTextToStandardErrorAndAnswersNo)
{
    s::platform::headless::HeadlessWindowSystem system;
    std::string error;
    auto display = system.openDisplay(&error);
    ASSERT_NE(display, nullptr) << error;
    MessageBoxStyle style;
    style.title = "Error!";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(showMessageBox(*display, 0, "Delete every row?", MessageBoxKind::Question, style));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ostrel: Error! (question): Delete every row?\n");
}

}  // namespace
