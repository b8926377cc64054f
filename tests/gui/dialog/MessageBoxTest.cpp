/*
 * Tests the toolkit's message box in two ways: live boxes and layout. In the live tests a headless
 * window system runs an owner window on a user-interface thread, `showMessageBox` blocks on a
 * thread started with `std::async`, and the test's own thread finds the box, sends keys, clicks or
 * `WM_CLOSE`, reads pixels, and then checks the answer the future returns. The fixture helpers
 * `waitForBox` and `untilPainted` poll the owner's thread through `invoke`, because the box
 * appears and paints some time after the call starts. The layout tests need no second thread: they
 * build the box's content into a window of the test's thread and check `fitMessageBox`'s sizes
 * against `MessageBoxMeasures`.
 */
#include "RecordingProc.h"
#include "ToolkitTesting.h"
#include "gui/component/Box.h"
#include "gui/dialog/MessageBoxContent.h"
#include "gui/dialog/MessageBoxDialog.h"
#include "gui/dialog/MessageMark.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/SkinColours.h"
#include "gui/skin/ThinWindow.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/Label.h"
#include "gui/win/MessageBox.h"
#include "gui/win/UIThread.h"
#include "lang/TextIds.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

namespace {

using namespace s::platform;
using namespace s::gui::win;
using s::gui::dialog::MessageBoxContent;
using s::gui::dialog::MessageBoxMeasures;
using s::platform::testing::RecordingProc;
namespace hl = s::platform::headless;
namespace dialog = s::gui::dialog;
namespace text = s::lang::text;

// Owner of every live box: one 600 by 400 window at (100, 100), so its centre is (400, 300), which
// the centring test expects.
class OwnerWindow final : public IUiWindow {
public:
    bool createNativeWindows(Display& display) override
    {
        WindowParams params;
        params.bounds = Rect::fromSize(100, 100, 600, 400);
        NativeWindow* window = display.createWindow(params, &proc);
        // The window is shown so that it exists on the desktop; the box tests look for it through
        // `findWindow` by this id.
        window->show(SW_SHOW);
        id = window->id();
        return true;
    }
    RecordingProc proc{{WM_ENABLE}};
    // Atomic because it is written where the window is created and read from the test's thread in
    // every `invoke` and `showMessageBox` call.
    std::atomic<WindowId> id{0};
};

// The boxes the program's windows show: the toolkit's dialog.
MessageBoxStyle dialogBoxes()
{
    MessageBoxStyle style;
    style.maker = &dialog::runMessageBox;
    return style;
}

// A real box over an owner on a user-interface thread of a headless desktop, asked from the
// test's thread.
class MessageBoxTest : public ::testing::Test {
protected:
    // The desktop's DPI is set before the thread starts, so a subclass overriding `dpi()` changes
    // the scale the box is made at; the assertion stops the test if the owner's thread never runs.
    void SetUp() override
    {
        system.desktop().dpi = dpi();
        thread.start(system);
        thread.setWindow(&owner);
        ASSERT_TRUE(thread.waitUntilRunning());
    }
    virtual double dpi() const { return 96.0; }

    // Waits until the box is the active window of the owner's thread; returns its bounds.
    Rect waitForBox()
    {
        Rect bounds;
        // About five seconds of 10 ms polls; the bounds are read right after `invoke`, so the loop
        // relies on `invoke` having run the lambda on the owner's thread by then.
        for (int i = 0; i < 500; ++i) {
            invoke(owner.id, [&] {
                NativeWindow* active = currentDisplay()->activeWindow();
                // Any active window other than the owner counts as the box, since the owner is the
                // only other window on this display.
                if (active != nullptr && active->id() != owner.id)
                    bounds = active->bounds();
            });
            // An empty rectangle means no box yet, so the first non-empty one ends the wait.
            if (!bounds.isEmpty())
                return bounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "no message box appeared";
        return bounds;
    }

    // Runs check on the owner's thread with the box until it answers true (the box has painted).
    template <class Check>
    bool untilPainted(Check check)
    {
        // `check` gets the display's active window, so it must only be called once `waitForBox`
        // has seen the box; it returns false after about five seconds of failed attempts.
        for (int attempt = 0; attempt < 500; ++attempt) {
            bool done = false;
            invoke(owner.id, [&] { done = check(*currentDisplay()->activeWindow()); });
            if (done)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    hl::HeadlessWindowSystem system;
    OwnerWindow owner;
    UIThread thread;
};

// One key test: the kind of box, the keys pressed in order, and the answer `showMessageBox` must
// return.
struct KeyCase {
    const char* name;
    MessageBoxKind kind;
    std::vector<int> keys;
    bool answer;
};

class MessageBoxKeyTest : public MessageBoxTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MessageBoxKeyTest, AnswersByKeyFromAnotherThread)
{
    const KeyCase& c = GetParam();
    // Captures `c` by reference, which holds because the test waits on `shown` before `c` goes
    // away.
    auto shown = std::async(std::launch::async, [&] { return showMessageBox(owner.id, "Save the log?", c.kind, dialogBoxes()); });
    waitForBox();
    for (int key : c.keys)
        hl::pressKey(*thread.display(), key);
    // A 10 second bound on the wait, so a box that ignores its keys fails the test instead of
    // hanging it.
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(shown.get(), c.answer);
}

// Enter and Space press the focused button, the default one at first; Tab moves the focus.
INSTANTIATE_TEST_SUITE_P(
    Keys, MessageBoxKeyTest,
    ::testing::Values(KeyCase{"QuestionEnterIsYes", MessageBoxKind::Question, {VK_RETURN}, true},
                      KeyCase{"QuestionSpaceIsYes", MessageBoxKind::Question, {VK_SPACE}, true},
                      KeyCase{"QuestionTabEnterIsNo", MessageBoxKind::Question, {VK_TAB, VK_RETURN}, false},
                      KeyCase{"QuestionTabTabSpaceIsYes", MessageBoxKind::Question, {VK_TAB, VK_TAB, VK_SPACE}, true},
                      KeyCase{"QuestionEscapeStaysThenN", MessageBoxKind::Question, {VK_ESCAPE, 'N'}, false},
                      KeyCase{"QuestionY", MessageBoxKind::Question, {'Y'}, true},
                      KeyCase{"InformationEscape", MessageBoxKind::Information, {VK_ESCAPE}, true},
                      KeyCase{"ErrorEnter", MessageBoxKind::Error, {VK_RETURN}, true},
                      KeyCase{"WarningEscape", MessageBoxKind::Warning, {VK_ESCAPE}, true}),
    [](const auto& test) { return std::string(test.param.name); });

// Question boxes: Escape and `WM_CLOSE` must not answer them, only a button does; the owner stays
// disabled while the box is up.
TEST_F(MessageBoxTest, IsModalToItsOwnerAndAnswersNoByItsButton)
{
    auto shown = std::async(std::launch::async, [&] {
        return showMessageBox(owner.id, "Delete every row?", MessageBoxKind::Question, dialogBoxes());
    });
    const Rect box = waitForBox();
    // Centred over the owner.
    EXPECT_NEAR((box.left + box.right) / 2, 400, 1);
    EXPECT_NEAR((box.top + box.bottom) / 2, 300, 1);

    bool ownerEnabled = true;
    invoke(owner.id, [&] { ownerEnabled = currentDisplay()->findWindow(owner.id)->isEnabled(); });
    EXPECT_FALSE(ownerEnabled);

    // Escape and the desktop's close leave a question open; a click on No (bottom right) ends it.
    hl::pressKey(*thread.display(), VK_ESCAPE);
    invoke(owner.id, [&] { currentDisplay()->activeWindow()->send(WM_CLOSE); });
    // 100 ms with no answer is taken as proof that neither Escape nor the close ended the
    // question.
    EXPECT_EQ(shown.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // No is the rightmost button, so its centre lies the padding plus half a button in from the
    // box's bottom-right corner; this point assumes the English No keeps the least button width.
    const Point no{box.right - MessageBoxMeasures::kPadding - MessageBoxMeasures::kButtonMinWidth / 2,
                   box.bottom - MessageBoxMeasures::kPadding - MessageBoxMeasures::kButtonHeight / 2};
    hl::movePointer(*thread.display(), no);
    hl::click(*thread.display(), 1, no);
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Clicking No gives false, and the owner is enabled again once the box has gone.
    EXPECT_FALSE(shown.get());
    invoke(owner.id, [&] { ownerEnabled = currentDisplay()->findWindow(owner.id)->isEnabled(); });
    EXPECT_TRUE(ownerEnabled);
}

// The desktop's close (the window manager's button, Alt+F4) ends a box that is no question, as OK.
TEST_F(MessageBoxTest, TheDesktopsCloseEndsAnInformationBox)
{
    auto shown = std::async(std::launch::async, [&] {
        return showMessageBox(owner.id, "The log was saved.", MessageBoxKind::Information, dialogBoxes());
    });
    waitForBox();
    // `WM_CLOSE` is sent to the active window, which `waitForBox` has just shown to be the box.
    invoke(owner.id, [&] { currentDisplay()->activeWindow()->send(WM_CLOSE); });
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(shown.get());
}

struct MarkCase {
    const char* name;
    MessageBoxKind kind;
    std::uint32_t other;  // the colour of another kind's mark, which must not show
};

class MessageBoxMarkTest : public MessageBoxTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MessageBoxMarkTest, DrawsItsTextButtonsAndMark)
{
    const MarkCase& c = GetParam();
    // The exact colour the box must paint for this kind, counted pixel by pixel.
    const std::uint32_t markColour = dialog::messageMarkColour(c.kind);
    auto shown = std::async(std::launch::async, [&] {
        return showMessageBox(owner.id, "Window Creation Failed!", c.kind, dialogBoxes());
    });
    waitForBox();
    int dark = 0;
    int red = 0;
    int mark = 0;
    int other = 0;
    // All four counters are reset on each attempt, so after the loop they describe the last frame,
    // the one with more than 200 mark pixels.
    EXPECT_TRUE(untilPainted([&](NativeWindow& w) {
        dark = red = mark = other = 0;
        const Rect client = w.clientRect();
        // Rows start below the caption, so the caption's own colours are not counted as text or
        // mark.
        for (int y = MessageBoxMeasures::kCaption; y < client.height(); ++y) {
            for (int x = 0; x < client.width(); ++x) {
                const std::uint32_t p = hl::presentedPixel(w, x, y);
                // The pixel is read as 0xRRGGBB: red in bits 16 to 23, green in 8 to 15, blue in 0
                // to 7.
                const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xFF), b = static_cast<int>(p & 0xFF);
                if (r < 80 && g < 80 && b < 80)
                    ++dark;  // text
                if (r > 180 && g < 90 && b < 90)
                    ++red;
                mark += p == markColour;
                other += p == c.other;
            }
        }
        return mark > 200;
    }));
    EXPECT_GT(dark, 50);
    // Not one pixel of the other kind's colour may appear, so the box draws only its own kind's
    // mark.
    EXPECT_EQ(other, 0);
    // Only the error box may show red-dominant pixels; in every other kind the red count must be
    // zero.
    if (c.kind == MessageBoxKind::Error) {
        EXPECT_GT(red, 200) << "the error mark is red";
    } else {
        EXPECT_EQ(red, 0);
    }
    hl::pressKey(*thread.display(), VK_RETURN);
    EXPECT_TRUE(shown.get());
}

// Each case names a colour the box must not show; Error and Information use the same one.
INSTANTIATE_TEST_SUITE_P(Kinds, MessageBoxMarkTest,
                         ::testing::Values(MarkCase{"Error", MessageBoxKind::Error, 0xF2A900},
                                           MarkCase{"Warning", MessageBoxKind::Warning, 0xD93025},
                                           MarkCase{"Information", MessageBoxKind::Information, 0xF2A900}),
                         [](const auto& test) { return std::string(test.param.name); });

// A box in a skin is drawn by that skin's drawers: its ground in the skin's window background
// (red and blue in their places), its buttons by the skin's button drawer. A dark and a light skin.
TEST_F(MessageBoxTest, IsDrawnInTheSkinItIsGiven)
{
    namespace skin = s::gui::drawer::skin;
    // One skinner serves both skins; `selectSkin` switches it between boxes.
    s::thread::PooledPtr<s::gui::drawer::Skinner> skinner(skin::makeSkinner());
    for (const char* name : {"Black", "Sky Blue"}) {
        const auto colours = std::find_if(skin::skinTable().begin(), skin::skinTable().end(),
                                          [&](const skin::SkinColours& c) { return c.name == name; });
        ASSERT_NE(colours, skin::skinTable().end()) << name;
        // The skin's first colour is used as the window background the box's ground must match.
        const std::uint32_t background = colours->rrggbb[0];
        skinner->selectSkin(name);
        MessageBoxStyle style = dialogBoxes();
        // The box is drawn by this skinner's drawers instead of the default ones.
        style.skinner = skinner.get();
        auto shown = std::async(std::launch::async, [&] {
            return showMessageBox(owner.id, "Clear the log?", MessageBoxKind::Question, style);
        });
        waitForBox();
        std::uint32_t ground = 0;
        EXPECT_TRUE(untilPainted([&](NativeWindow& box) {
            // A pixel four rows below the caption at mid-width is taken to be plain ground, clear
            // of the text, mark and buttons.
            ground = hl::presentedPixel(box, box.clientRect().width() / 2, MessageBoxMeasures::kCaption + 4);
            return ground == background;
        })) << name << " ground " << std::hex << ground;
        // 'N' answers the question with No; the future is then read, so the box is gone before the
        // next skin's box opens.
        hl::pressKey(*thread.display(), 'N');
        ASSERT_EQ(shown.wait_for(std::chrono::seconds(10)), std::future_status::ready) << name;
        EXPECT_FALSE(shown.get()) << name;
    }
}

// A box over a window kept on top is kept on top too, or it would open behind its owner.
TEST_F(MessageBoxTest, IsKeptOnTopOverAnOwnerKeptOnTop)
{
    // Set on the owner's own thread, before the box exists.
    invoke(owner.id, [&] { currentDisplay()->findWindow(owner.id)->setKeepOnTop(true); });
    auto shown = std::async(std::launch::async, [&] { return showMessageBox(owner.id, "Saved.", MessageBoxKind::Information, dialogBoxes()); });
    waitForBox();
    bool onTop = false;
    // The active window at this point is the box, as `waitForBox` has shown.
    invoke(owner.id, [&] { onTop = currentDisplay()->activeWindow()->isKeepOnTop(); });
    EXPECT_TRUE(onTop);
    hl::pressKey(*thread.display(), VK_RETURN);
    EXPECT_TRUE(shown.get());
}

TEST_F(MessageBoxTest, AnOwnerThatIsGoneAnswersAtOnce)
{
    // No window has this id, so the call returns false at once without showing a box or needing a
    // thread.
    EXPECT_FALSE(showMessageBox(WindowId{987654}, "nobody", MessageBoxKind::Information, dialogBoxes()));
}

// The box takes the display's scale: at 192 DPI every measure doubles.
class MessageBoxAtTwiceTheScaleTest : public MessageBoxTest {
protected:
    double dpi() const override { return 192.0; }
};

TEST_F(MessageBoxAtTwiceTheScaleTest, DoublesItsMeasures)
{
    auto shown = std::async(std::launch::async, [&] { return showMessageBox(owner.id, "OK?", MessageBoxKind::Information, dialogBoxes()); });
    const Rect box = waitForBox();
    // At 192 DPI, twice the usual 96, the box's width must reach at least twice the least width.
    EXPECT_GE(box.width(), 2 * MessageBoxMeasures::kMinWidth);
    // The height floor adds the caption, three paddings, the mark and one button row, all doubled.
    EXPECT_GE(box.height(), 2 * (MessageBoxMeasures::kCaption + 3 * MessageBoxMeasures::kPadding +
                                 MessageBoxMeasures::kMark + MessageBoxMeasures::kButtonHeight));
    hl::pressKey(*thread.display(), VK_RETURN);
    EXPECT_TRUE(shown.get());
}

// The box's content laid out in a window of this thread, as the box lays it out.
class MessageBoxLayoutTest : public s::gui::testing::HeadlessDesk {
protected:
    // Each call opens a new window with no client edge, so the content's coordinates start at the
    // window's edge; by default the work area is 1280 by 1000.
    MessageBoxContent lay(const std::string& message, MessageBoxKind kind, s::lang::Localizer* localizer = nullptr,
                          Rect work = Rect::fromSize(0, 0, 1280, 1000))
    {
        window = openWindow();
        window->setClientEdge(false);
        window->bindLocalizer(localizer);
        // The content is added and pumped before `fitMessageBox` measures it; the box then gets
        // the size that call returns, and is laid out and pumped again at that size.
        MessageBoxContent content = dialog::buildMessageBox("Ostrel", message, kind, localizer);
        window->add(content.root);
        pump();
        // Scale 1.0, so measures are compared with `MessageBoxMeasures` unscaled.
        size = dialog::fitMessageBox(content, work, 1.0, 0);
        window->setFrameBounds(Rect::fromSize(0, 0, size.x, size.y));
        window->doLayout();
        pump();
        return content;
    }
    // The height of one line of the label's text, used to count wrapped lines.
    static int lineHeight(const Label& label) { return label.getContentPrefHeight(); }

    Window* window = nullptr;
    // The size `fitMessageBox` chose for the last `lay` call.
    Point size;
};

TEST_F(MessageBoxLayoutTest, AShortTextStaysOnOneLineInABoxOfTheLeastWidth)
{
    const MessageBoxContent c = lay("Saved.", MessageBoxKind::Information);
    // A single line: the label is exactly one line tall, and the box keeps the least width.
    EXPECT_EQ(c.text->getHeight(), lineHeight(*c.text));
    EXPECT_EQ(size.x, MessageBoxMeasures::kMinWidth);
    ASSERT_EQ(c.buttons.size(), 1u);
    // An information box has one OK button, and it is the default.
    EXPECT_EQ(c.buttons[0]->getText(), "OK");
    EXPECT_EQ(c.buttons[0]->getWidth(), MessageBoxMeasures::kButtonMinWidth);
    EXPECT_TRUE(c.buttons[0]->isDefault());
}

TEST_F(MessageBoxLayoutTest, ALongTextWrapsAtTheTextWidth)
{
    std::string message;
    // 40 repeats of the sentence, far wider than one text width.
    for (int i = 0; i < 40; ++i)
        message += "The watcher could not be started. ";
    const MessageBoxContent c = lay(message, MessageBoxKind::Error);
    EXPECT_LE(c.text->getWidth(), MessageBoxMeasures::kTextWidth);
    // The text is wrapped close to `kTextWidth`, within 60 pixels of it, and is more than five
    // lines tall.
    EXPECT_GT(c.text->getWidth(), MessageBoxMeasures::kTextWidth - 60);
    EXPECT_GT(c.text->getHeight(), 5 * lineHeight(*c.text));
    // The text lies beside the mark, inside the window, above the buttons.
    const Rect mark = c.mark->windowRect();
    const Rect textRect = c.text->windowRect();
    // The text starts `kMarkGap` past the mark's right edge, and stays at least one padding clear
    // of the window's right edge and of the buttons.
    EXPECT_EQ(textRect.left, mark.right + MessageBoxMeasures::kMarkGap);
    EXPECT_LE(textRect.right, size.x - MessageBoxMeasures::kPadding);
    EXPECT_LE(textRect.bottom + MessageBoxMeasures::kPadding, c.buttons[0]->windowRect().top);
}

// Right to left text wraps within the same width as any other.
TEST_F(MessageBoxLayoutTest, RightToLeftTextWrapsLikeAnyOther)
{
    std::string message;
    // 30 repeats of an Arabic sentence, so the text is right to left and wraps.
    for (int i = 0; i < 30; ++i)
        message += "لا يمكن حفظ السجل. ";
    const MessageBoxContent c = lay(message, MessageBoxKind::Information);
    EXPECT_LE(c.text->getWidth(), MessageBoxMeasures::kTextWidth);
    EXPECT_GT(c.text->getHeight(), 2 * lineHeight(*c.text));
    EXPECT_LE(c.text->windowRect().right, size.x - MessageBoxMeasures::kPadding);
}

// Yes before No, on the right, eight pixels apart; a translation longer than the least width
// widens its button.
TEST_F(MessageBoxLayoutTest, TheButtonsStandOnTheRightInTheirOrder)
{
    // German supplies both Yes and No; No is long enough to need more than the least button width.
    auto localizer = s::gui::testing::makeLocalizer(
        {{"deu", "German", {{text::kMessageBoxYes, "Ja"}, {text::kMessageBoxNo, "Nein, lieber nicht speichern"}}}});
    localizer->selectLanguageByName("German");
    const MessageBoxContent c = lay("Speichern?", MessageBoxKind::Question, localizer.get());
    ASSERT_EQ(c.buttons.size(), 2u);
    EXPECT_EQ(c.buttons[0]->getText(), "Ja");
    EXPECT_EQ(c.buttons[1]->getText(), "Nein, lieber nicht speichern");
    // `answers` pairs with `buttons` by index: Yes gives true, No gives false.
    EXPECT_EQ(c.answers, (std::vector<bool>{true, false}));
    const Rect yes = c.buttons[0]->windowRect();
    const Rect no = c.buttons[1]->windowRect();
    EXPECT_EQ(yes.width(), MessageBoxMeasures::kButtonMinWidth);
    EXPECT_GT(no.width(), MessageBoxMeasures::kButtonMinWidth);
    // No stands one `kButtonGap` to the right of Yes, and its right and bottom edges lie one
    // padding inside the box.
    EXPECT_EQ(no.left - yes.right, MessageBoxMeasures::kButtonGap);
    EXPECT_EQ(no.right, size.x - MessageBoxMeasures::kPadding);
    EXPECT_EQ(no.bottom, size.y - MessageBoxMeasures::kPadding);
    EXPECT_EQ(yes.top, no.top);
}

// The buttons speak the localizer's language; a text the language lacks, or no localizer, keeps
// the English one.
TEST_F(MessageBoxLayoutTest, TheButtonsTakeTheirTextsFromTheLanguagePack)
{
    // Finnish has Yes but no No, so its No falls back to English.
    auto localizer = s::gui::testing::makeLocalizer(
        {{"eng", "English", {{text::kMessageBoxOk, "OK"}, {text::kMessageBoxYes, "Yes"}, {text::kMessageBoxNo, "No"}}},
         {"deu", "German", {{text::kMessageBoxOk, "OK"}, {text::kMessageBoxYes, "Ja"}, {text::kMessageBoxNo, "Nein"}}},
         {"fin", "Finnish", {{text::kMessageBoxYes, "Kyllä"}}}});
    struct Case {
        const char* language;
        const char* yes;
        const char* no;
    };
    for (const Case& c : {Case{"German", "Ja", "Nein"}, Case{"Finnish", "Kyllä", "No"}, Case{"English", "Yes", "No"}}) {
        localizer->selectLanguageByName(c.language);
        const MessageBoxContent content = lay("?", MessageBoxKind::Question, localizer.get());
        EXPECT_EQ(content.buttons[0]->getText(), c.yes) << c.language;
        EXPECT_EQ(content.buttons[1]->getText(), c.no) << c.language;
    }
    // Without a localizer the buttons use the English texts.
    const MessageBoxContent unbound = lay("?", MessageBoxKind::Question);
    EXPECT_EQ(unbound.buttons[0]->getText(), "Yes");
    EXPECT_EQ(unbound.buttons[1]->getText(), "No");
}

// A text too long for the screen takes the work area's width, then is cut: the box never grows
// past the work area, and its buttons stay inside it.
TEST_F(MessageBoxLayoutTest, ATextTooLongForTheScreenKeepsTheBoxAndItsButtonsOnIt)
{
    std::string message;
    // 3000 repeats, about 69,000 characters, far more than an 800 by 600 work area can show.
    for (int i = 0; i < 3000; ++i)
        message += "/home/user/a/long/path ";
    const Rect work = Rect::fromSize(0, 0, 800, 600);
    const MessageBoxContent c = lay(message, MessageBoxKind::Error, nullptr, work);
    EXPECT_LE(size.x, work.width());
    EXPECT_LE(size.y, work.height());
    // The text grows wider than `kTextWidth` before it is cut, and OK still sits one padding above
    // the box's bottom edge, below the text.
    EXPECT_GT(c.text->getWidth(), MessageBoxMeasures::kTextWidth) << "the screen's width is taken first";
    const Rect ok = c.buttons[0]->windowRect();
    EXPECT_EQ(ok.bottom, size.y - MessageBoxMeasures::kPadding);
    EXPECT_LE(c.text->windowRect().bottom, ok.top);
}

// A long file name in the text is broken where the text width ends, not cut off at the box's edge.
TEST_F(MessageBoxLayoutTest, ALongNameIsBrokenAtTheTextWidth)
{
    // 200 letters with no break between them, so the name itself must be broken to fit.
    const std::string name = "/home/user/" + std::string(200, 'x') + "/log.txt";
    const MessageBoxContent c = lay("The log could not be saved as " + name + ": no space left.", MessageBoxKind::Error);
    EXPECT_LE(c.text->getWidth(), MessageBoxMeasures::kTextWidth);
    // At least three lines: the name cannot fit on one line at the text width.
    EXPECT_GE(c.text->getHeight(), 3 * lineHeight(*c.text));
    EXPECT_LE(c.text->windowRect().right, size.x - MessageBoxMeasures::kPadding);
}

}  // namespace
