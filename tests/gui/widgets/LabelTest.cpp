/*
 * Checks the Label widget on a headless desk. It covers repainting only on a real text change,
 * temporary texts timed by the window, text looked up by id through the window's localizer, sizes
 * when wrapping or eliding, clicks passing through a plain label but taken by a link, a link
 * target handed to the desktop to open, and setText called from a second thread. Time moves only
 * through advance(), and pointer input is simulated and then pumped. The desktop-open test waits
 * on a real process and the threading test on a real thread.
 */
#include "support/HeldDesktopServices.h"
#include "support/TempFolder.h"
#include "ToolkitTesting.h"
#include "gui/component/Box.h"
#include "gui/widgets/Label.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::testing::EventLog;
using s::gui::testing::HeadlessDesk;
using s::platform::Rect;
namespace hl = s::platform::headless;

class LabelTest : public HeadlessDesk {};

TEST_F(LabelTest, SettingTheShownTextAgainChangesAndRepaintsNothing)
{
    Label* label = place(makeLabel("first", false, 0));
    // Rectangles already presented are taken and discarded first, so the next take sees only what
    // the setText repaints.
    hl::takePresentedRects(*label->getWindow()->getNativeWindow());
    EXPECT_TRUE(label->setText("second"));
    pump();
    EXPECT_FALSE(hl::takePresentedRects(*label->getWindow()->getNativeWindow()).empty());
    // setText reports whether the text changed. The same text again returns false and must present
    // nothing.
    EXPECT_FALSE(label->setText("second"));
    pump();
    EXPECT_TRUE(hl::takePresentedRects(*label->getWindow()->getNativeWindow()).empty());
    EXPECT_EQ(label->getText(), "second");
}

TEST_F(LabelTest, ATemporaryTextGivesWayToTheFirstTextSaved)
{
    Label* label = place(makeLabel("steady", false, 0));
    // Each temporary text times itself from its own call. "two" is shown at 500 for 1000, so it is
    // still there at 1499 and gone at 1501. The label then returns to "steady", the text saved
    // before the first temporary one, not to "one".
    label->showTemporaryText("one", 1000);
    EXPECT_EQ(label->getText(), "one");
    advance(500);
    label->showTemporaryText("two", 1000);
    EXPECT_EQ(label->getText(), "two");
    advance(999);
    EXPECT_EQ(label->getText(), "two");
    advance(2);
    EXPECT_EQ(label->getText(), "steady");
    advance(2000);
    EXPECT_EQ(label->getText(), "steady");

    // This label is never placed, so it has no window to time the temporary text.
    s::thread::PooledPtr<Label> detached(makeLabel("alone", false, 0));
    detached->showTemporaryText("never", 100);
    EXPECT_EQ(detached->getText(), "alone") << "only a label in a window can time it";
}

TEST_F(LabelTest, TextIdsFollowTheWindowsLanguage)
{
    // Both languages map id 1010000. The French text is longer, which the width check at the end
    // relies on.
    auto localizer = s::gui::testing::makeLocalizer({{"eng", "English", {{1010000, "Read:"}}},
                                                     {"fra", "French", {{1010000, "Lecture :"}}}});
    Label* label = place(makeLabelById(1010000, false, 100001));
    // Until a localizer is bound, the id yields an empty text.
    EXPECT_EQ(label->getText(), "");
    label->getWindow()->bindLocalizer(localizer.get());
    EXPECT_EQ(label->getText(), "Read:");
    const int englishWidth = label->getWidth();
    // Selecting a language on the bound localizer updates the label with no further call on the
    // label.
    localizer->selectLanguageByName("French");
    EXPECT_EQ(label->getText(), "Lecture :");
    EXPECT_GT(label->getWidth(), englishWidth) << "measured and laid out again";
}

TEST_F(LabelTest, AWrappingLabelTakesTheSizeOfItsWrappedText)
{
    // This label is never placed, so it is recycled by hand at the end.
    Label* label = makeLabel("one two three four five six seven", false, 0);
    label->setWordWrap(true);
    const int single = label->getPreferredWidth();
    const int widestWord = label->getMinWidth();
    EXPECT_LT(widestWord, single);
    label->resizeWithin(single / 2, 1);
    EXPECT_LE(label->getWidth(), single / 2);
    EXPECT_GT(label->getHeight(), label->getMinHeight());
    // A one-pixel offer is below the min width measured earlier, so the width stops there.
    label->resizeWithin(1, 1);
    EXPECT_EQ(label->getWidth(), widestWord) << "down to its widest word";

    // The second argument true makes an eliding label. Unlike the wrapping one, it can shrink to
    // exactly one pixel.
    s::thread::PooledPtr<Label> ellipsis(makeLabel("a rather long caption", true, 0));
    ellipsis->resizeWithin(1, 100);
    EXPECT_EQ(ellipsis->getWidth(), 1);
    label->recycle();
}

TEST_F(LabelTest, APlainLabelLetsClicksThroughAndALinkTakesThem)
{
    Box* column = nullptr;
    // Besides placing the label, place hands back the 300-by-100 column box around it through the
    // last argument.
    Label* label = place(makeLabel("click here", false, 0), Rect::fromSize(0, 0, 300, 100), 0, 0, &column);
    EventLog boxClicks;
    EventLog linkClicks;
    column->addClickListener(&boxClicks);
    label->addClickListener(&linkClicks);
    // A plain label passes the click on: the column logs kClicked and the label's own listener
    // logs nothing.
    click(*label, 3, 3);
    EXPECT_EQ(boxClicks.codes(), std::vector<int>{Box::kClicked});
    EXPECT_TRUE(linkClicks.codes().empty());

    label->setLink(true);
    // Hovering outside the label and then on it makes the pointer enter it, which sets the Hover
    // state and the hand cursor.
    hover(*label, 200, 60);
    hover(*label, 3, 3);
    EXPECT_EQ(label->getLinkState(), MouseState::Hover);
    EXPECT_EQ(hl::cursorOf(*label->getWindow()->getNativeWindow()), s::platform::Cursor::Hand);
    hl::pressButton(*display, 1, screenOf(*label, 3, 3));
    pump();
    EXPECT_EQ(label->getLinkState(), MouseState::Pressed);
    hl::releaseButton(*display, 1, screenOf(*label, 3, 3));
    pump();
    EXPECT_EQ(linkClicks.codes(), std::vector<int>{Label::kClicked});
    EXPECT_EQ(boxClicks.codes().size(), 1u) << "the box got nothing more";
    // A negative x is outside the label, so the pointer leaves and the state goes back to Normal.
    hover(*label, -20, 60);
    EXPECT_EQ(label->getLinkState(), MouseState::Normal);
}

// Every clickable thing keeps the pointer from its press to its release, also when the press
// came without a move over it first, so a release elsewhere leaves nothing pressed.
TEST_F(LabelTest, ALinkAndABoxHoldThePointerFromThePress)
{
    Box* column = nullptr;
    Label* label = place(makeLabel("click here", false, 0), Rect::fromSize(0, 0, 300, 100), 0, 0, &column);
    label->setLink(true);
    EventLog linkClicks;
    label->addClickListener(&linkClicks);
    hl::pressButton(*display, 1, screenOf(*label, 3, 3));
    pump();
    EXPECT_EQ(label->getLinkState(), MouseState::Pressed);
    // The pointer leaves the label while the button is still down. The release outside must end
    // the press without a click.
    hl::movePointer(*display, screenOf(*label, 200, 60));
    hl::releaseButton(*display, 1, screenOf(*label, 200, 60));
    pump();
    EXPECT_EQ(label->getLinkState(), MouseState::Normal);
    EXPECT_TRUE(linkClicks.codes().empty());

    EventLog boxClicks;
    column->addClickListener(&boxClicks);
    column->setHoverColor(1, 2, 3);
    advance(1000);
    hl::pressButton(*display, 1, screenOf(*column, 200, 60));
    pump();
    // The column logs kClicked on the press itself, before any release.
    EXPECT_EQ(boxClicks.codes(), std::vector<int>{Box::kClicked});
    EXPECT_TRUE(column->isHovering());
    // The pointer moves to (600, 600), outside the column, while the button is held, and is
    // released there.
    hl::movePointer(*display, {600, 600});
    hl::releaseButton(*display, 1, {600, 600});
    pump();
    EXPECT_FALSE(column->isHovering()) << "the box saw the pointer leave";
}

TEST_F(LabelTest, ALinkOpensItsTargetWithTheDesktop)
{
    // A script named xdg-open is put first on PATH. It writes its first argument into the file
    // "opened", so the test reads back exactly what the desktop service passed.
    s::testing::TempFolder dir;
    const std::string opened = dir.file("opened");
    const std::string script = dir.file("xdg-open");
    s::testing::writeWhole(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (dir.path().string() + ":" + path).c_str(), 1);

    s::testing::HeldDesktopServices desktop;
    services.desktop = desktop.get();
    Label* label = place(makeLabel("page", false, 0));
    label->setLink(true);
    // The target holds a space; the expected text shows it arrived as one whole argument.
    label->setLinkTarget("https://example.org/a b");
    click(*label, 2, 2);
    // PATH is restored once the click is made. The loop below polls up to 200 times, 10 ms apart,
    // which is about two seconds at most.
    setenv("PATH", path.c_str(), 1);
    // The script's shell makes the file before printf fills it: wait for the text itself.
    for (int i = 0; i < 200 && (!std::filesystem::exists(opened) || s::testing::readWhole(opened).empty()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(s::testing::readWhole(opened), "https://example.org/a b") << "one argument, no shell";
}

TEST_F(LabelTest, TextCanBeSetFromAnotherThread)
{
    // The window is built by hand here, not through place, and the whole window is recycled at the
    // end.
    Window* window = s::thread::take<Window>();
    window->setBounds(0, 0, 200, 80);
    ASSERT_TRUE(window->create(services));
    Box* root = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    Label* label = makeLabel("before", false, 0);
    root->add(label);
    window->add(root);
    window->show(s::platform::SW_SHOW);
    // The writer thread and the test thread each call setText 50 times at the same time. The label
    // must end with the last text of one of them.
    std::thread writer([label] {
        for (int i = 0; i < 50; ++i)
            label->setText("text " + std::to_string(i));
    });
    for (int i = 0; i < 50; ++i)
        label->setText("here " + std::to_string(i));
    writer.join();
    std::string shown;
    // The text is read on the window's own thread through runOnThread, after the writer has been
    // joined.
    window->runOnThread([&] { shown = label->getText(); });
    EXPECT_TRUE(shown == "text 49" || shown == "here 49") << shown;
    window->recycle();
}

}  // namespace
