/*
 * Tests EditBuffer mostly through tables. Each edit case gives a start state as a marked string,
 * which load turns into text, caret and anchor. apply then runs the case's steps one by one,
 * collecting whether each changed the text, and marked turns the result back into a string for
 * comparison. load and marked are inverses, so the table test first checks that the start survives
 * a round trip. Separate tests cover the length limit on huge pastes, the bounded undo history,
 * text set by the program, word ranges for double-clicks, caret places in right-to-left text, and
 * singleLineText's cleaning of outside text.
 */
#include "gui/text/EditBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using s::gui::text::EditBuffer;
using s::gui::text::singleLineText;

// A buffer's state written as its text with '|' at the caret and '[' at the anchor (no '['
// when nothing is selected): "a[bc|d" has "bc" selected with the caret after it.
void load(EditBuffer& buffer, std::string marked)
{
    // find gives npos for a missing mark; every table case has a '|', while a missing '[' means no
    // selection.
    const std::size_t caretMark = marked.find('|');
    const std::size_t anchorMark = marked.find('[');
    std::string text = marked;
    std::erase(text, '|');
    std::erase(text, '[');
    buffer.setText(text);
    // Both marks are erased before offsets are used, so a mark's offset drops by one when the
    // other mark comes before it. For "a[bc|d", '[' is at 1 and '|' at 4, giving caret 4 - 1 = 3
    // and anchor 1. A missing '[' is npos, never below the caret mark, so the caret is not
    // shifted.
    const auto offsetOf = [&](std::size_t mark, std::size_t other) { return mark - (other < mark ? 1 : 0); };
    const std::size_t caret = offsetOf(caretMark, anchorMark);
    const std::size_t anchor = anchorMark == std::string::npos ? caret : offsetOf(anchorMark, caretMark);
    // select takes the anchor first, so which mark comes first decides which end of the selection
    // the caret is on.
    buffer.select(anchor, caret);
}

std::string marked(const EditBuffer& buffer)
{
    std::string out = buffer.text();
    const std::size_t caret = buffer.caret();
    const std::size_t anchor = buffer.anchor();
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

// Each Op is one EditBuffer call in apply. The Word variants pass true for the word flag, and
// Extend is MoveTo with the anchor kept.
enum class Op { Type, Paste, Back, BackWord, Delete, DeleteWord, Cut, Undo, Redo, MoveTo, Extend, SelectAll };

// text is read only by Type and Paste, offset only by MoveTo and Extend.
struct Step {
    Op op;
    std::string text{};
    std::size_t offset = 0;
};

// start and end use load's marked notation. Only the length-limit cases override maxLength.
struct EditCase {
    const char* name;
    std::string start;
    std::vector<Step> steps;
    std::string end;
    // Whether each step changed the text.
    std::vector<bool> changed;
    std::size_t maxLength = EditBuffer::kMaxLength;
};

// Returns whether the step changed the text. Moves and select-all report false here without asking
// the buffer, which is why the cases expect false for them.
bool apply(EditBuffer& b, const Step& s)
{
    switch (s.op) {
    case Op::Type: return b.type(s.text);
    case Op::Paste: return b.paste(s.text);
    case Op::Back: return b.deleteBackward(false);
    case Op::BackWord: return b.deleteBackward(true);
    case Op::Delete: return b.deleteForward(false);
    case Op::DeleteWord: return b.deleteForward(true);
    case Op::Cut: return b.deleteSelection();
    case Op::Undo: return b.undo();
    case Op::Redo: return b.redo();
    case Op::MoveTo: b.moveTo(s.offset, false); return false;
    case Op::Extend: b.moveTo(s.offset, true); return false;
    case Op::SelectAll: b.selectAll(); return false;
    }
    return false;
}

class EditTableTest : public ::testing::TestWithParam<EditCase> {};

// The limit is set before load, so the start text and every step run under the case's limit.
TEST_P(EditTableTest, EditsGiveTheTextCaretAndSelection)
{
    const EditCase& c = GetParam();
    EditBuffer buffer;
    buffer.setMaxLength(c.maxLength);
    load(buffer, c.start);
    // If the start cannot be reproduced, comparing the end state would prove nothing, so the case
    // stops here.
    ASSERT_EQ(marked(buffer), c.start) << "the case's start cannot be set";
    std::vector<bool> changed;
    for (const Step& s : c.steps)
        changed.push_back(apply(buffer, s));
    EXPECT_EQ(marked(buffer), c.end);
    // Comparing whole vectors also fails when the number of steps and expected flags differ.
    EXPECT_EQ(changed, c.changed);
}

const std::string kAcuteE = "e\xCC\x81";                         // e and a combining acute accent
const std::string kThumbsUp = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // an emoji with a skin tone: one cluster
const std::string kArabic = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";    // salaam: four letters

// Offsets in MoveTo and Extend are byte offsets. In MoveIntoAClusterStopsBeforeIt, offset 2 falls
// inside kAcuteE, which starts at byte 1, so the caret lands at 1. Limits count characters. In
// TheSelectionMakesRoom, "abcde" fills the limit of 5; removing the selected "bcd" leaves room for
// three, so "XYZW" becomes "XYZ". In UndoAllTheWayBack, the move splits the typing into two runs,
// so two undos empty the field and the third returns false.
const std::vector<EditCase> kEdits = {
    // Insertion.
    {"TypeInTheMiddle", "ab|c", {{Op::Type, "X"}}, "abX|c", {true}},
    {"TypeReplacesTheSelection", "a[bc|d", {{Op::Type, "X"}}, "aX|d", {true}},
    {"TypeIntoEmpty", "|", {{Op::Type, "\xC3\xA9t\xC3\xA9"}}, "\xC3\xA9t\xC3\xA9|", {true}},
    {"TypedNothingChangesNothing", "a[b|", {{Op::Type, ""}}, "a[b|", {false}},
    {"TypedControlsAreDropped", "a|", {{Op::Type, "\x1B\x7F"}}, "a|", {false}},
    // Backspace and Delete at the boundaries and inside.
    {"BackspaceAtTheStart", "|abc", {{Op::Back}}, "|abc", {false}},
    {"BackspaceAtTheEnd", "abc|", {{Op::Back}}, "ab|", {true}},
    {"BackspaceInEmpty", "|", {{Op::Back}, {Op::Delete}}, "|", {false, false}},
    {"BackspaceTakesTheSelection", "a[bc|", {{Op::Back}}, "a|", {true}},
    {"BackspaceTakesAWholeCluster", "x" + kAcuteE + "|", {{Op::Back}}, "x|", {true}},
    {"DeleteAtTheEnd", "abc|", {{Op::Delete}}, "abc|", {false}},
    {"DeleteAtTheStart", "|abc", {{Op::Delete}}, "|bc", {true}},
    {"DeleteTakesTheSelection", "|ab[c", {{Op::Delete}}, "|c", {true}},
    {"DeleteTakesAWholeEmoji", "|" + kThumbsUp + "!", {{Op::Delete}}, "|!", {true}},
    // By words.
    {"CtrlBackspaceAtAWordsEnd", "foo bar|", {{Op::BackWord}}, "foo |", {true}},
    {"CtrlBackspaceInsideAWord", "foo ba|r", {{Op::BackWord}}, "foo |r", {true}},
    {"CtrlBackspaceAfterSpaces", "foo   |bar", {{Op::BackWord}}, "|bar", {true}},
    {"CtrlBackspaceInAPath", "/home/user/fi|le.txt", {{Op::BackWord}}, "/home/user/|le.txt", {true}},
    {"CtrlDeleteToTheNextWord", "|foo bar", {{Op::DeleteWord}}, "|bar", {true}},
    {"CtrlDeleteInTheLastWord", "foo b|ar", {{Op::DeleteWord}}, "foo b|", {true}},
    // Selection by moves (what Shift with the arrows, Home and End do).
    {"ExtendLeftOfTheAnchor", "ab|c", {{Op::Extend, "", 0}}, "|ab[c", {false}},
    {"ExtendThenShrink", "a|bc", {{Op::Extend, "", 3}, {Op::Extend, "", 2}}, "a[b|c", {false, false}},
    {"MoveDropsTheSelection", "a[bc|", {{Op::MoveTo, "", 1}}, "a|bc", {false}},
    {"MoveIntoAClusterStopsBeforeIt", "a" + kAcuteE + "|", {{Op::MoveTo, "", 2}}, "a|" + kAcuteE, {false}},
    {"SelectAll", "ab|c", {{Op::SelectAll}}, "[abc|", {false}},
    {"Cut", "a[bc|d", {{Op::Cut}, {Op::Cut}}, "a|d", {true, false}},
    // Undo and redo.
    {"UndoATypingRunAtOnce", "|", {{Op::Type, "a"}, {Op::Type, "b"}, {Op::Type, "c"}, {Op::Undo}}, "|", {true, true, true, true}},
    {"RedoIt", "|", {{Op::Type, "a"}, {Op::Type, "b"}, {Op::Undo}, {Op::Redo}}, "ab|", {true, true, true, true}},
    {"AMoveEndsTheRun", "|", {{Op::Type, "a"}, {Op::MoveTo, "", 0}, {Op::Type, "b"}, {Op::Undo}}, "|a", {true, false, true, true}},
    {"UndoADeletingRun", "abc|", {{Op::Back}, {Op::Back}, {Op::Undo}}, "abc|", {true, true, true}},
    {"UndoBringsTheSelectionBack", "a[bc|d", {{Op::Type, "X"}, {Op::Undo}}, "a[bc|d", {true, true}},
    {"APasteIsAStepOfItsOwn", "ab|", {{Op::Type, "x"}, {Op::Paste, "yz"}, {Op::Undo}}, "abx|", {true, true, true}},
    {"AnEditEndsRedo", "|", {{Op::Type, "a"}, {Op::Undo}, {Op::Type, "b"}, {Op::Redo}}, "b|", {true, true, true, false}},
    {"NothingToUndo", "ab|", {{Op::Undo}, {Op::Redo}}, "ab|", {false, false}},
    {"UndoAllTheWayBack", "|", {{Op::Type, "a"}, {Op::MoveTo, "", 1}, {Op::Type, "b"}, {Op::Undo}, {Op::Undo}, {Op::Undo}},
     "|", {true, false, true, true, true, false}},
    // The length limit: what comes in is cut to the room left once the selection is gone.
    {"TypingStopsAtTheLimit", "abc|", {{Op::Type, "defgh"}}, "abcde|", {true}, 5},
    {"TheSelectionMakesRoom", "a[bcd|e", {{Op::Type, "XYZW"}}, "aXYZ|e", {true}, 5},
    {"AFullFieldTakesNothing", "abcde|", {{Op::Type, "f"}, {Op::Paste, "g"}}, "abcde|", {false, false}, 5},
    // Pasted text from other programs.
    {"PasteJoinsLines", "|", {{Op::Paste, "one\r\ntwo\n\nthree\tfour"}}, "one two three four|", {true}},
    {"PasteDropsControls", "|", {{Op::Paste, std::string("a\x01" "b\0c\x7F" "d\xC2\x85" "e", 10)}}, "abcd e|", {true}},
    {"PasteMarksBadBytes", "|", {{Op::Paste, "\xFF" "ok\xC3"}}, "\xEF\xBF\xBDok\xEF\xBF\xBD|", {true}},
    {"PasteOfOnlyControls", "a|", {{Op::Paste, "\x01\x02"}}, "a|", {false}},
};

// Each case's name becomes its test name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, EditTableTest, ::testing::ValuesIn(kEdits),
                         [](const auto& test) { return std::string(test.param.name); });

// The limit counts characters while text() holds bytes. 100 three-byte characters make length()
// 100 but 300 bytes.
TEST(EditBufferTest, APasteOfAHundredThousandCharactersIsCutToTheLimit)
{
    EditBuffer buffer;
    const std::string huge(100000, 'x');
    EXPECT_TRUE(buffer.paste(huge));
    EXPECT_EQ(buffer.length(), EditBuffer::kMaxLength);
    // After the paste, the caret sits at the end of what was taken in.
    EXPECT_EQ(buffer.caret(), EditBuffer::kMaxLength);

    buffer.setMaxLength(100);
    EXPECT_EQ(buffer.text(), std::string(100, 'x')) << "a lower limit cuts the text";
    EXPECT_FALSE(buffer.canUndo()) << "steps from before the new limit are forgotten";
    // Selecting everything lets the paste replace the 100 existing characters, so the whole limit
    // is room for it.
    buffer.selectAll();
    std::string wide;
    for (int i = 0; i < 50000; ++i)
        wide += "\xE4\xB8\xAD";  // three bytes each
    EXPECT_TRUE(buffer.paste(wide));
    EXPECT_EQ(buffer.length(), 100u);
    EXPECT_EQ(buffer.text().size(), 300u) << "cut at characters, never inside one";
}

// Each paste is an undo step of its own. kUndoSteps + 20 pastes therefore leave only the newest
// kUndoSteps undoable, and the 20 characters from the oldest pastes stay.
TEST(EditBufferTest, UndoKeepsABoundedNumberOfSteps)
{
    EditBuffer buffer;
    for (std::size_t i = 0; i < EditBuffer::kUndoSteps + 20; ++i)
        buffer.paste("x");
    std::size_t undone = 0;
    while (buffer.undo())
        ++undone;
    EXPECT_EQ(undone, EditBuffer::kUndoSteps);
    EXPECT_EQ(buffer.length(), 20u) << "the oldest steps went first";
}

// setText cleans like a paste (line break to space, a bad byte to the replacement bytes shown). It
// puts the caret at the end and clears the undo history. It returns false when the cleaned text
// equals the current text.
TEST(EditBufferTest, ProgramsTextIsCleanedAndForgetsUndo)
{
    EditBuffer buffer;
    buffer.type("abc");
    EXPECT_TRUE(buffer.setText("line\none\xFF"));
    EXPECT_EQ(buffer.text(), "line one\xEF\xBF\xBD");
    EXPECT_EQ(buffer.caret(), buffer.text().size());
    EXPECT_FALSE(buffer.canUndo());
    EXPECT_FALSE(buffer.setText("line one\xEF\xBF\xBD")) << "the same text changes nothing";
}

// All three are byte offsets; wordAt gives the range from start up to end.
struct WordCase {
    const char* text;
    std::size_t offset;
    std::size_t start;
    std::size_t end;
};

class WordAtTest : public ::testing::TestWithParam<WordCase> {};

// Offset 0 of the path selects just the first slash, and an offset past the end takes the last
// word. The final case shows letters from another script, eight bytes, forming one word with the
// ASCII after the space kept apart.
TEST_P(WordAtTest, ADoubleClickSelectsTheWordOrTheGapItHits)
{
    const WordCase& c = GetParam();
    EditBuffer buffer;
    buffer.setText(c.text);
    const auto [start, end] = buffer.wordAt(c.offset);
    EXPECT_EQ(start, c.start) << c.text << " at " << c.offset;
    EXPECT_EQ(end, c.end) << c.text << " at " << c.offset;
}

INSTANTIATE_TEST_SUITE_P(Table, WordAtTest,
                         ::testing::Values(WordCase{"/home/user/file.txt", 7, 6, 10},  // "user"
                                           WordCase{"/home/user/file.txt", 0, 0, 1},   // the first slash
                                           WordCase{"/home/user/file.txt", 19, 16, 19},  // past the end: "txt"
                                           WordCase{"foo   bar", 4, 3, 6},  // the spaces between
                                           WordCase{"foo bar", 2, 0, 3}, WordCase{"", 0, 0, 0},
                                           WordCase{"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 ab", 2, 0, 8}));

// Each of the four letters takes two bytes, so the place before offset 8 is 6 and the place after
// 0 is 2. setText leaves the caret at the end, so deleting backward drops the last two bytes.
TEST(EditBufferTest, RightToLeftTextMovesByCharacters)
{
    EditBuffer buffer;
    buffer.setText(kArabic);
    EXPECT_EQ(buffer.length(), 4u);
    EXPECT_EQ(buffer.previousCaretPlace(8), 6u);
    EXPECT_EQ(buffer.nextCaretPlace(0), 2u);
    EXPECT_TRUE(buffer.deleteBackward(false));
    EXPECT_EQ(buffer.text(), kArabic.substr(0, 6));
}

// max is the character limit given to singleLineText.
struct CleanCase {
    std::string in;
    std::size_t max;
    std::string out;
};

class SingleLineTextTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(SingleLineTextTest, OutsideTextBecomesOneCleanLine)
{
    const CleanCase& c = GetParam();
    EXPECT_EQ(singleLineText(c.in, c.max), c.out);
}

// Line breaks and tabs become single spaces, and "a\r\n\r\nb" collapses to one space. NUL and the
// bytes after "c1" vanish. Each byte of an invalid sequence gives one replacement, so the overlong
// form gives two and the surrogate three. The limit cuts at whole characters: max 1 keeps one
// three-byte character, and max 0 gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, SingleLineTextTest,
    ::testing::Values(CleanCase{"plain", 100, "plain"}, CleanCase{"a\r\n\r\nb", 100, "a b"},
                      CleanCase{"\ttab", 100, " tab"}, CleanCase{"a\xE2\x80\xA8" "b", 100, "a b"},
                      CleanCase{std::string("nul\0byte", 8), 100, "nulbyte"}, CleanCase{"c1\xC2\x9B", 100, "c1"},
                      CleanCase{"\xC0\xAF", 100, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // an overlong slash
                      CleanCase{"\xED\xA0\x80", 100, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
                      CleanCase{"abcdef", 3, "abc"}, CleanCase{"\xE4\xB8\xAD\xE6\x96\x87", 1, "\xE4\xB8\xAD"},
                      CleanCase{"abc", 0, ""}));

}  // namespace
