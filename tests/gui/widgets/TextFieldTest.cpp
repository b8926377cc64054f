/*
 * Checks the TextField widget on a headless desk. It covers editing and selecting with keys,
 * including words, undo, redo and right-to-left text, pointer placement and selection, the
 * clipboard keys, cleaning and bounding of pasted text, the placeholder, caret blinking, and the
 * frame and selection colours under several skins. The helpers marked and load convert a field's
 * text, caret and anchor to and from one string with '|' and '[' marks, so each case states its
 * start and end as text. The fixture opens a focused field of fixed width and logs its change
 * events. The key and type helpers send simulated input and then pump, so the field has handled it
 * before the next check.
 */
#include "ToolkitTesting.h"
#include "gui/skin/ThinWindow.h"
#include "gui/widgets/TextField.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::testing::EventLog;
using s::gui::testing::HeadlessDesk;
using s::platform::Point;
using s::platform::Rect;
namespace hl = s::platform::headless;
namespace vk = s::platform;

// Bit flags for the key helper; a press may combine them, as kCtrl | kShift.
constexpr unsigned kCtrl = 1;
constexpr unsigned kShift = 2;

const std::string kArabic = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // salaam: four letters, two bytes each

// A field's state as its text with '|' at the caret and '[' at the anchor when something is
// selected.
std::string marked(const TextField& field)
{
    // Offsets are byte offsets into the text.
    std::string out = field.getText();
    const std::size_t caret = field.getCaret();
    const std::size_t anchor = field.getAnchor();
    if (anchor == caret) {
        out.insert(caret, "|");
    } else if (anchor < caret) {
        out.insert(caret, "|");
        out.insert(anchor, "[");
    } else {
        out.insert(anchor, "[");
        out.insert(caret, "|");
    }
    return out;
}

void load(TextField& field, const std::string& marks)
{
    // load is the inverse of marked: it strips both marks and sets the text.
    std::string text = marks;
    std::erase(text, '|');
    std::erase(text, '[');
    field.setText(text);
    const std::size_t caretMark = marks.find('|');
    const std::size_t anchorMark = marks.find('[');
    // Each mark's offset in the stripped text is one less when the other mark comes first. For
    // example, "a[bc|d" has '|' at 4 and '[' at 1, giving caret 3 and anchor 1. Every string
    // passed here holds a '|'; with no '[', the anchor equals the caret.
    const std::size_t caret = caretMark - (anchorMark < caretMark ? 1 : 0);
    const std::size_t anchor = anchorMark == std::string::npos ? caret : anchorMark - (caretMark < anchorMark ? 1 : 0);
    field.select(anchor, caret);
}

class TextFieldTest : public HeadlessDesk {
protected:
    TextField* open(int width = 300)
    {
        // The window is 20 pixels wider than the field, and the field's width is fixed so
        // positions do not depend on its caption.
        field = place(makeTextField(-1, ""), Rect::fromSize(0, 0, width + 20, 60));
        field->setFixedWidth(width);
        field->addChangeListener(&changes);
        window = field->getWindow();
        // The field gets the keyboard, and pump lets the focus change take effect before a test
        // starts.
        window->setFocus(field);
        pump();
        return field;
    }
    void key(int virtualKey, unsigned modifiers = 0)
    {
        if (modifiers & kCtrl)
            hl::pressKey(*display, vk::VK_LCONTROL);
        if (modifiers & kShift)
            hl::pressKey(*display, vk::VK_LSHIFT);
        hl::pressKey(*display, virtualKey);
        hl::releaseKey(*display, virtualKey);
        if (modifiers & kShift)
            hl::releaseKey(*display, vk::VK_LSHIFT);
        if (modifiers & kCtrl)
            hl::releaseKey(*display, vk::VK_LCONTROL);
        pump();
    }
    void type(const std::string& text)
    {
        hl::typeText(*display, text);
        pump();
    }
    // The local x where the caret stands at offset.
    int xOf(std::size_t offset)
    {
        // The caret is moved only to measure it, and the earlier selection is restored afterwards,
        // so the field's state is unchanged between steps.
        const std::size_t caret = field->getCaret();
        const std::size_t anchor = field->getAnchor();
        field->select(offset, offset);
        const int x = field->caretRect().left;
        field->select(anchor, caret);
        return x;
    }
    // Turns a local x into a screen point halfway down the field, for pointer events.
    Point screenAt(int x) { return screenOf(*field, x, field->getHeight() / 2); }

    TextField* field = nullptr;
    Window* window = nullptr;
    // Collects the field's change events from open() on.
    EventLog changes;
};

// One key or one typed text.
struct Press {
    int key = 0;
    unsigned modifiers = 0;
    // A non-empty text makes the press typed text, and its key is then ignored.
    std::string text{};
};

// start and end are marked strings in the form load and marked use. editable false makes the field
// read-only before start is loaded.
struct KeyCase {
    const char* name;
    std::string start;
    std::vector<Press> presses;
    std::string end;
    // Change events told.
    std::size_t changes;
    bool editable = true;
};

class TextFieldKeysTest : public TextFieldTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TextFieldKeysTest, KeysEditAndSelect)
{
    const KeyCase& c = GetParam();
    open();
    // Editability is set before loading, and the assertion right after proves load put text, caret
    // and anchor where start says.
    field->setEditable(c.editable);
    load(*field, c.start);
    ASSERT_EQ(marked(*field), c.start);
    for (const Press& p : c.presses) {
        if (!p.text.empty())
            type(p.text);
        else
            key(p.key, p.modifiers);
    }
    EXPECT_EQ(marked(*field), c.end);
    EXPECT_EQ(changes.codes().size(), c.changes);
    // Every logged event must be kChanged; the count alone would not show that.
    for (int code : changes.codes())
        EXPECT_EQ(code, TextField::kChanged);
}

// Builds a Press that types t, with key and modifiers left at 0.
Press text(std::string t)
{
    return {0, 0, std::move(t)};
}

// Each row reads name, start, presses, end, changes told, and false when read-only. For example,
// CtrlZUndoesATypingRun types c and d (two changes), and one Ctrl+Z removes both as a third
// change, leaving "ab|". In the right-to-left rows offsets are bytes: Right from the end steps
// back one two-byte letter to offset 6, and twice reaches 4.
const std::vector<KeyCase> kKeys = {
    // Typing, Backspace and Delete.
    {"TypedTextGoesIn", "ab|", {text("c"), text("\xC3\xA9")}, "abc\xC3\xA9|", 2},
    {"BackspaceAtTheStartDoesNothing", "|abc", {{vk::VK_BACK}}, "|abc", 0},
    {"BackspaceAtTheEnd", "abc|", {{vk::VK_BACK}}, "ab|", 1},
    {"DeleteAtTheEndDoesNothing", "abc|", {{vk::VK_DELETE}}, "abc|", 0},
    {"DeleteAtTheStart", "|abc", {{vk::VK_DELETE}}, "|bc", 1},
    {"CtrlBackspaceTakesAWord", "foo bar|", {{vk::VK_BACK, kCtrl}}, "foo |", 1},
    {"CtrlDeleteTakesAWord", "|foo bar", {{vk::VK_DELETE, kCtrl}}, "|bar", 1},
    // Selection by Shift with the arrows, Home and End.
    {"ShiftLeftSelectsBackwards", "abc|", {{vk::VK_LEFT, kShift}, {vk::VK_LEFT, kShift}}, "a|bc[", 0},
    {"ShiftRightSelectsForwards", "|abc", {{vk::VK_RIGHT, kShift}}, "[a|bc", 0},
    {"ShiftHome", "ab|c", {{vk::VK_HOME, kShift}}, "|ab[c", 0},
    {"ShiftEnd", "a|bc", {{vk::VK_END, kShift}}, "a[bc|", 0},
    {"CtrlShiftLeftSelectsAWord", "foo bar|", {{vk::VK_LEFT, kCtrl | kShift}}, "foo |bar[", 0},
    {"LeftEndsASelectionAtItsStart", "a[bc|", {{vk::VK_LEFT}}, "a|bc", 0},
    {"RightEndsASelectionAtItsEnd", "a|bc[", {{vk::VK_RIGHT}}, "abc|", 0},
    {"LeftAtTheStartStays", "|ab", {{vk::VK_LEFT}}, "|ab", 0},
    {"RightAtTheEndStays", "ab|", {{vk::VK_RIGHT}}, "ab|", 0},
    {"HomeAndEnd", "a|b", {{vk::VK_HOME}, {vk::VK_END}}, "ab|", 0},
    {"CtrlRightGoesByWords", "|foo bar", {{vk::VK_RIGHT, kCtrl}, {vk::VK_RIGHT, kCtrl}}, "foo bar|", 0},
    {"CtrlLeftGoesByWords", "foo bar|", {{vk::VK_LEFT, kCtrl}}, "foo |bar", 0},
    {"CtrlASelectsAllAndTypingReplacesIt", "ab|c", {{'A', kCtrl}, text("x")}, "x|", 1},
    {"TypingReplacesTheSelection", "a[bc|d", {text("X")}, "aX|d", 1},
    {"BackspaceTakesTheSelection", "a[bc|d", {{vk::VK_BACK}}, "a|d", 1},
    // Undo and redo.
    {"CtrlZUndoesATypingRun", "ab|", {text("c"), text("d"), {'Z', kCtrl}}, "ab|", 3},
    {"CtrlYRedoes", "ab|", {text("c"), {'Z', kCtrl}, {'Y', kCtrl}}, "abc|", 3},
    {"CtrlShiftZRedoes", "ab|", {{vk::VK_BACK}, {'Z', kCtrl}, {'Z', kCtrl | kShift}}, "a|", 3},
    {"CtrlZWithNothingToUndo", "ab|", {{'Z', kCtrl}}, "ab|", 0},
    // Right-to-left text: the arrows move the caret the way they point, Home and End go to the
    // text's start (its right end) and end (its left end).
    {"RightToLeftRightGoesBackInTheText", kArabic + "|", {{vk::VK_RIGHT}},
     kArabic.substr(0, 6) + "|" + kArabic.substr(6), 0},
    {"RightToLeftRightTwice", kArabic + "|", {{vk::VK_RIGHT}, {vk::VK_RIGHT}},
     kArabic.substr(0, 4) + "|" + kArabic.substr(4), 0},
    {"RightToLeftLeftGoesOnInTheText", "|" + kArabic, {{vk::VK_LEFT}}, kArabic.substr(0, 2) + "|" + kArabic.substr(2), 0},
    {"RightToLeftLeftAtTheEndStays", kArabic + "|", {{vk::VK_LEFT}}, kArabic + "|", 0},
    {"RightToLeftRightAtTheStartStays", "|" + kArabic, {{vk::VK_RIGHT}}, "|" + kArabic, 0},
    {"RightToLeftShiftLeftSelectsOn", "|" + kArabic, {{vk::VK_LEFT, kShift}}, "[" + kArabic.substr(0, 2) + "|" + kArabic.substr(2), 0},
    {"RightToLeftCtrlLeftGoesToTheEnd", "|" + kArabic, {{vk::VK_LEFT, kCtrl}}, kArabic + "|", 0},
    {"RightToLeftBackspace", kArabic + "|", {{vk::VK_BACK}}, kArabic.substr(0, 6) + "|", 1},
    // A read-only field selects but takes no edits.
    {"ReadOnlyTakesNoEdits", "ab|", {text("x"), {vk::VK_BACK}, {vk::VK_DELETE, kShift}, {'X', kCtrl}, {'Z', kCtrl}},
     "ab|", 0, false},
    {"ReadOnlySelects", "ab|", {{vk::VK_LEFT, kShift}}, "a|b[", 0, false},
};

// The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(Table, TextFieldKeysTest, ::testing::ValuesIn(kKeys),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(TextFieldTest, TheRightArrowMovesRightOnScreenThroughBothDirections)
{
    open();
    // Left-to-right text with a right-to-left word inside: the arrows go by what is shown, ten
    // places from the left end to the right end.
    field->setText("ab " + kArabic + " cd");
    // Home puts the caret at offset 0. Twelve Right presses follow, two more than the ten places,
    // so the last two must leave x unchanged.
    key(vk::VK_HOME);
    std::vector<int> xs{field->caretRect().left};
    for (int i = 0; i < 12; ++i) {
        key(vk::VK_RIGHT);
        xs.push_back(field->caretRect().left);
    }
    for (std::size_t i = 1; i < xs.size(); ++i) {
        if (i <= 10)
            EXPECT_GT(xs[i], xs[i - 1]) << "step " << i;
        else
            EXPECT_EQ(xs[i], xs[i - 1]) << "at the right end it stays";
    }
    // The caret then stands at the text's end in bytes. Ten Left presses must lower x at every
    // step and end at offset 0.
    EXPECT_EQ(field->getCaret(), field->getText().size());
    for (int i = 0; i < 10; ++i) {
        const int before = field->caretRect().left;
        key(vk::VK_LEFT);
        EXPECT_LT(field->caretRect().left, before) << "back, step " << i;
    }
    EXPECT_EQ(field->getCaret(), 0u);
}

TEST_F(TextFieldTest, RightToLeftTextStandsAtTheRight)
{
    open(300);
    field->setText(kArabic);
    pump();
    // Counts pixels in columns from to to over the full height whose low byte and whose byte at
    // bit 16 are both below 60.
    const auto darkIn = [&](int from, int to) {
        int n = 0;
        for (int y = 0; y < field->getHeight(); ++y) {
            for (int x = from; x < to; ++x)
                n += (pixelOf(*field, x, y) & 0xFF) < 60 && ((pixelOf(*field, x, y) >> 16) & 0xFF) < 60;
        }
        return n;
    };
    // With a 300-wide field, the text must fall between x 150 and two pixels from the right edge,
    // leaving 2 to 150 empty.
    EXPECT_GT(darkIn(150, field->getWidth() - 2), 5) << "the text in the right half";
    EXPECT_EQ(darkIn(2, 150), 0) << "nothing in the left half";
    EXPECT_GT(field->caretRect().left, 150) << "the caret at the text's end, its left edge";

    field->setText("abc");
    pump();
    // The caret of left-to-right text stands near the field's left edge.
    EXPECT_LT(field->caretRect().left, 50) << "left-to-right text stands at the left";
}

// Keeps the key the window's key listeners were told.
class KeyRecorder final : public events::IEventListener {
public:
    explicit KeyRecorder(Window& window) : m_window(window) {}
    // The arguments are ignored and the window's last key is read, so each call records the key
    // that caused it.
    int onEvent(s::base::IObject*, int) override
    {
        keys.push_back(m_window.getLastKey());
        return 0;
    }
    std::vector<int> keys;

private:
    // A reference, so the window must outlive the recorder.
    Window& m_window;
};

TEST_F(TextFieldTest, KeysItDoesNotUseGoOnToTheWindow)
{
    open();
    KeyRecorder recorder(*window);
    window->addKeyListener(&recorder);
    for (int k : {vk::VK_ESCAPE, vk::VK_RETURN, vk::VK_F1 + 4, vk::VK_DOWN})
        key(k);
    // The left Control key reaches the window as VK_CONTROL, followed by 'S'. Q, Left and
    // Backspace must not reach the window at all.
    key('S', kCtrl);
    key('Q');
    key(vk::VK_LEFT);
    key(vk::VK_BACK);
    EXPECT_EQ(recorder.keys, (std::vector<int>{vk::VK_ESCAPE, vk::VK_RETURN, vk::VK_F1 + 4, vk::VK_DOWN, vk::VK_CONTROL, 'S'}))
        << "a key that types, the arrows and Backspace are the field's";
    EXPECT_EQ(field->getText(), "") << "a key that types gives its text through WM_TEXTINPUT only";
}

TEST_F(TextFieldTest, ThePointerPlacesDragsAndDoubleClicksWords)
{
    open();
    field->setText("/home/user/file.txt");
    // The field loses the keyboard first, so the press below must bring the focus back.
    window->setFocus(nullptr);
    pump();
    // Both x positions are measured from the caret rectangle before any pointer event.
    const int x4 = xOf(4);
    const int x9 = xOf(9);
    // The pointer moves to the point before the click, so the field sees a move and then a press
    // at the same place.
    hl::movePointer(*display, screenAt(x4));
    hl::click(*display, 1, screenAt(x4));
    pump();
    EXPECT_EQ(marked(*field), "/hom|e/user/file.txt");
    EXPECT_EQ(window->getFocus(), field) << "a press gives the focus";

    // Shift with a press a little later extends.
    system.advanceClock(1000);
    hl::pressKey(*display, vk::VK_LSHIFT);
    hl::click(*display, 1, screenAt(x9));
    hl::releaseKey(*display, vk::VK_LSHIFT);
    pump();
    // Shift with the click keeps the anchor at 4 and moves the caret to 9.
    EXPECT_EQ(marked(*field), "/hom[e/use|r/file.txt");

    // The clock moves on before each new gesture, so a press is not joined to the click before it.
    // The two clicks on user below have no gap between them.
    system.advanceClock(1000);
    hl::pressButton(*display, 1, screenAt(xOf(11)));
    hl::movePointer(*display, screenAt(xOf(15)));
    hl::releaseButton(*display, 1, screenAt(xOf(15)));
    pump();
    // The press at offset 11 sets the anchor, and the release at 15 sets the caret.
    EXPECT_EQ(marked(*field), "/home/user/[file|.txt") << "a drag selects";

    system.advanceClock(1000);
    // The middle of the character between offsets 7 and 8, inside the word "user".
    const Point user = screenAt((xOf(7) + xOf(8)) / 2);
    hl::click(*display, 1, user);
    hl::click(*display, 1, user);
    pump();
    EXPECT_EQ(marked(*field), "/home/[user|/file.txt") << "a double click selects the word";

    // A double click held and dragged goes by whole words.
    system.advanceClock(1000);
    hl::click(*display, 1, user);
    hl::pressButton(*display, 1, user);
    hl::movePointer(*display, screenAt(xOf(13)));
    hl::releaseButton(*display, 1, screenAt(xOf(13)));
    pump();
    // Dragged to offset 13, inside "file", the held second press extends by whole words, from the
    // start of "user" to the end of "file" at 15.
    EXPECT_EQ(marked(*field), "/home/[user/file|.txt");
    EXPECT_TRUE(changes.events().empty()) << "selecting changes no text";
}

TEST_F(TextFieldTest, CopyCutAndPasteGoThroughTheDesktopsClipboard)
{
    open();
    load(*field, "a[bc|d");
    key('C', kCtrl);
    // Copy changes no text, so no change event is logged.
    EXPECT_EQ(system.clipboardText(), std::optional<std::string>("bc"));
    EXPECT_EQ(changes.events().size(), 0u);

    key('X', kCtrl);
    EXPECT_EQ(marked(*field), "a|d");
    // Cut leaves "bc" on the clipboard and counts as one change.
    EXPECT_EQ(system.clipboardText(), std::optional<std::string>("bc"));
    EXPECT_EQ(changes.events().size(), 1u);

    system.setClipboardText("xyz");
    key('V', kCtrl);
    EXPECT_EQ(marked(*field), "axyz|d") << "the answer came on the loop, after the key";
    EXPECT_EQ(changes.events().size(), 2u);

    // The other keys of the clipboard.
    load(*field, "[ax|yzd");
    // Ctrl+Insert copies, Shift+Delete cuts, and Shift+Insert pastes "ax" back before "yzd". The
    // count goes from 2 to 4 through the cut and paste alone, so load's setText and select logged
    // nothing.
    key(vk::VK_INSERT, kCtrl);
    EXPECT_EQ(system.clipboardText(), std::optional<std::string>("ax"));
    key(vk::VK_DELETE, kShift);
    EXPECT_EQ(marked(*field), "|yzd");
    key(vk::VK_INSERT, kShift);
    EXPECT_EQ(marked(*field), "ax|yzd");
    EXPECT_EQ(changes.events().size(), 4u);

    // Nothing on the clipboard: nothing changes.
    system.setClipboardText(std::nullopt);
    key('V', kCtrl);
    EXPECT_EQ(marked(*field), "ax|yzd");
    EXPECT_EQ(changes.events().size(), 4u);
    // Undo removes the whole pasted "ax" at once and leaves the caret where the paste began.
    key('Z', kCtrl);
    EXPECT_EQ(marked(*field), "|yzd") << "a paste is undone as one step";
}

TEST_F(TextFieldTest, PastedTextIsCleanedAndBounded)
{
    open();
    static constexpr char kBad[] = "bad\xFF\xC3 line\r\nbreak\x00nul\x1B";
    // sizeof minus one keeps the embedded zero byte and drops only the string's terminator.
    system.setClipboardText(std::string(kBad, sizeof kBad - 1));
    key('V', kCtrl);
    // The CR LF pair becomes one space, the zero byte and the final byte are dropped, and each of
    // the two bytes after "bad" is replaced by the same three-byte sequence.
    EXPECT_EQ(field->getText(), "bad\xEF\xBF\xBD\xEF\xBF\xBD line breaknul");

    field->setText("");
    system.setClipboardText(std::string(100000, 'x'));
    key('V', kCtrl);
    // The 100000-byte paste is cut to EditBuffer's kMaxLength.
    EXPECT_EQ(field->getText().size(), s::gui::text::EditBuffer::kMaxLength) << "the default limit";

    field->setText("");
    // With the limit set to 100, the same clipboard text yields exactly 100 x characters.
    field->setMaxLength(100);
    key('V', kCtrl);
    EXPECT_EQ(field->getText(), std::string(100, 'x'));
    EXPECT_GT(field->caretRect().left, 0);
    EXPECT_LT(field->caretRect().right, field->getWidth()) << "a long text scrolls: the caret stays in view";
    key(vk::VK_HOME);
    EXPECT_LT(field->caretRect().left, 10) << "and back to the start";
}

TEST_F(TextFieldTest, AnAnswerForAFieldThatLeftTheWindowIsDropped)
{
    open();
    system.setClipboardText("late");
    // Control is pressed and pumped on its own. takeKey then gives 'V' straight to the field,
    // which asks for the clipboard.
    hl::pressKey(*display, vk::VK_LCONTROL);
    pump();
    // The request is made; its answer waits on the loop while the field leaves.
    ASSERT_TRUE(field->takeKey(vk::WM_KEYDOWN, 'V', 0));
    hl::releaseKey(*display, vk::VK_LCONTROL);
    // The field leaves its parent before pump delivers the answer. It is recycled by hand at the
    // end.
    field->getParent()->remove(field, false);
    pump();
    EXPECT_EQ(field->getText(), "");
    EXPECT_TRUE(changes.events().empty());
    field->recycle();
}

TEST_F(TextFieldTest, ThePlaceholderShowsWhileTheTextIsEmpty)
{
    open();
    window->setFocus(nullptr);
    field->setPlaceholder("Filter the list");
    pump();
    // The placeholder is looked for in the grey halfway between black and white, and the text in
    // black.
    const Colour grey = halfway(rgb(0, 0, 0), rgb(255, 255, 255));
    EXPECT_GT(countOf(*field, grey, 40), 10) << "the placeholder, pale";
    EXPECT_EQ(countOf(*field, rgb(0, 0, 0), 50), 0) << "no text in the text's colour";
    EXPECT_EQ(field->getText(), "");

    field->setText("Filter the list");
    pump();
    EXPECT_GT(countOf(*field, rgb(0, 0, 0), 50), 10) << "the text itself";

    field->setText("");
    // With empty text and the keyboard, the placeholder and the caret show together.
    window->setFocus(field);
    pump();
    EXPECT_GT(countOf(*field, grey, 40), 10) << "still shown with the keyboard";
    EXPECT_TRUE(field->isCaretShown());
}

TEST_F(TextFieldTest, TheCaretBlinksWhileTheFieldHasTheKeyboard)
{
    open();
    type("abc");
    EXPECT_TRUE(field->isCaretShown());
    // Typing shows the caret, and then each kBlinkMs toggles it.
    advance(TextField::kBlinkMs);
    EXPECT_FALSE(field->isCaretShown());
    advance(TextField::kBlinkMs);
    EXPECT_TRUE(field->isCaretShown());
    advance(TextField::kBlinkMs);
    // The key comes after an extra interval that hid the caret, so it must show the caret again
    // and restart the count.
    type("d");
    EXPECT_TRUE(field->isCaretShown()) << "a key shows it again";
    advance(TextField::kBlinkMs * TextField::kBlinks);
    EXPECT_TRUE(field->isCaretShown()) << "it stops blinking, shown";
    // After kBlinks intervals without a key, the caret stays shown, and three more intervals do
    // not hide it.
    advance(TextField::kBlinkMs * 3);
    EXPECT_TRUE(field->isCaretShown());

    // Another window takes the keyboard: no caret; back: the caret again.
    openWindow(Rect::fromSize(500, 500, 100, 100));
    EXPECT_FALSE(field->hasKeyboard());
    EXPECT_FALSE(field->isCaretShown());
    window->getNativeWindow()->activate();
    pump();
    EXPECT_TRUE(field->isCaretShown());
}

// Expected raw pixelOf values for the frame, the ground inside it, the frame with the keyboard,
// and the selection.
struct LookCase {
    const char* skin;  // empty for the look without a skin
    std::uint32_t ground;
    std::uint32_t frame;
    std::uint32_t focusFrame;
    std::uint32_t selection;
};

class TextFieldLookTest : public TextFieldTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(TextFieldLookTest, FrameGroundAndSelectionInTheSkinsColours)
{
    const LookCase& c = GetParam();
    open();
    // A skinner is made for every case but set on the window only when a skin is named. The empty
    // name keeps the look without a skin.
    s::thread::PooledPtr<drawer::Skinner> skinner(drawer::skin::makeSkinner());
    if (*c.skin != '\0') {
        skinner->selectSkin(c.skin);
        window->setSkinner(skinner.get());
    }
    // The selection "bcdef" is loaded before the focus goes, so it exists but is not drawn.
    load(*field, "a[bcdef|g");
    window->setFocus(nullptr);
    pump();
    const int middle = field->getHeight() / 2;
    // Without the keyboard, column 0 is frame and column 1 is already ground. With it, the frame
    // is two pixels wide and column 2 is ground.
    EXPECT_EQ(pixelOf(*field, 0, middle), c.frame);
    EXPECT_EQ(pixelOf(*field, 1, middle), c.ground);
    EXPECT_EQ(pixelOf(*field, field->getWidth() - 2, middle), c.ground);
    // The selection fills the text area's whole height: its top row shows it (glyphs do not
    // reach up there).
    const auto selectedInTopRow = [&] {
        int n = 0;
        for (int x = 3; x < field->getWidth() - 3; ++x)
            n += pixelOf(*field, x, 3) == c.selection;
        return n;
    };
    EXPECT_EQ(selectedInTopRow(), 0) << "no selection shown without the keyboard";

    // Tab gives the keyboard; the field shows it itself, with no focus rectangle.
    key(vk::VK_TAB);
    ASSERT_EQ(window->getFocus(), field);
    EXPECT_EQ(pixelOf(*field, 0, middle), c.focusFrame);
    EXPECT_EQ(pixelOf(*field, 1, middle), c.focusFrame);
    EXPECT_EQ(pixelOf(*field, 2, middle), c.ground);
    // Row 2, just inside the frame, must hold only the ground colour from x 4 to four pixels
    // before the right edge.
    int dots = 0;
    for (int x = 4; x < field->getWidth() - 4; ++x)
        dots += pixelOf(*field, x, 2) != c.ground;
    EXPECT_EQ(dots, 0) << "nothing drawn along the inside of the frame";
    EXPECT_GT(selectedInTopRow(), 20) << "the selection";
    // The skinner is taken off the window before its PooledPtr hands it back at the end of the
    // test.
    window->setSkinner(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Skins, TextFieldLookTest,
                         ::testing::Values(LookCase{"", 0xFFFFFF, 0x7A7A7A, 0x0078D7, 0x0078D7},
                                           LookCase{"Black Black II", 0xFFFFFF, 0xB0B0B0, 0xB0B0B0, 0xCCCCCC},
                                           LookCase{"Classic LG", 0x313131, 0x111111, 0x111111, 0x191919},
                                           LookCase{"Indigo", 0xFFFFFF, 0xC07DFF, 0xC07DFF, 0xC39EFF}),
                         [](const auto& test) {
                             // Suite names drop the spaces, so "Black Black II" becomes
                             // BlackBlackII, and the empty skin becomes NoSkin.
                             std::string name = *test.param.skin ? test.param.skin : "NoSkin";
                             std::erase(name, ' ');
                             return name;
                         });

}  // namespace
