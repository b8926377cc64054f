#include "gui/list/TextCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace lb = s::gui::listbox2;

TEST(CompareCaseless, FoldsCaseOverUtf8ThenShorterFirst)
{
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"", "", 0},
        {"abc", "ABC", 0},
        {"a", "B", -1},
        {"Zebra", "apple", 1},
        {"ab", "abc", -1},
        {"ABC", "ab", 1},
        {"Ärger", "ärger", 0},                      // Latin-1 letters
        {"ΣΊΣΥΦΟΣ", "σίσυφος", 0},                  // Greek, final sigma folds to sigma
        {"ПРИВЕТ", "привет", 0},                    // Cyrillic
        {"\xE2\x84\xAA", "k", 0},                   // KELVIN SIGN folds to k
        {"\xE1\xBA\x9E", "\xC3\x9F", 0},             // capital sharp s folds to sharp s
        {"Stra\xC3\x9F" "e", "STRASSE", 1},         // simple folding: sharp s is not "ss"
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", 0},  // Deseret, outside the BMP
        {"a\xFF", "a\xFE", 1},                      // malformed bytes order by byte
        {"a\xFF", "a\xEF\xBF\xBD", 1},              // ... after every character, U+FFFD too
        {"\xC3", "\xC3\xA4", 1},                    // a cut sequence is one malformed byte
        {"name\x01", "NAME\x01", 0},                // control characters compare as they are
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lb::compareCaseless(c.a, c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(lb::compareCaseless(c.b, c.a), -c.expected) << c.b << " / " << c.a;
    }
}

TEST(FoldCase, SimpleMappings)
{
    EXPECT_EQ(lb::foldCase(U'A'), U'a');
    EXPECT_EQ(lb::foldCase(U'a'), U'a');
    EXPECT_EQ(lb::foldCase(U'\u0100'), U'\u0101');  // runs of alternating pairs
    EXPECT_EQ(lb::foldCase(U'\u0101'), U'\u0101');
    EXPECT_EQ(lb::foldCase(U'\u00B5'), U'\u03BC');  // MICRO SIGN
    EXPECT_EQ(lb::foldCase(U'\u0130'), U'\u0130');  // dotted I has no simple folding
    EXPECT_EQ(lb::foldCase(U'\U00010400'), U'\U00010428');
    EXPECT_EQ(lb::foldCase(U'\U0010FFFF'), U'\U0010FFFF');
    EXPECT_EQ(lb::foldCase(0), 0u);
}

TEST(Utf16Le, BytesOfTheText)
{
    EXPECT_EQ(lb::toUtf16Le(""), std::string());
    EXPECT_EQ(lb::toUtf16Le("A"), std::string("A\0", 2));
    EXPECT_EQ(lb::toUtf16Le("\xC3\xA9"), std::string("\xE9\0", 2));
    EXPECT_EQ(lb::toUtf16Le("\xF0\x9F\x98\x80"), std::string("\x3D\xD8\x00\xDE", 4));  // a surrogate pair
    EXPECT_EQ(lb::toUtf16Le("a\xFF"), std::string("a\0\xFD\xFF", 4));               // U+FFFD
}

TEST(CompareBytes, ByteWiseThenShorterFirst)
{
    EXPECT_EQ(lb::compareBytes("", ""), 0);
    EXPECT_EQ(lb::compareBytes("ab", "abc"), -1);
    EXPECT_EQ(lb::compareBytes("abd", "abc"), 1);
    EXPECT_EQ(lb::compareBytes(std::string("\x80", 1), "a"), 1);  // bytes are unsigned
    // Over UTF-16LE the low byte decides first: "A" (41 00) sorts after U+0100 (00 01).
    EXPECT_EQ(lb::compareBytes(lb::toUtf16Le("A"), lb::toUtf16Le("\xC4\x80")), 1);
    // Case matters: "Rename +" before "rename +".
    EXPECT_EQ(lb::compareBytes(lb::toUtf16Le("Rename +"), lb::toUtf16Le("rename +")), -1);
    EXPECT_EQ(lb::compareBytes(lb::toUtf16Le("Rename +"), lb::toUtf16Le("Rename -")), -1);
}

}  // namespace
