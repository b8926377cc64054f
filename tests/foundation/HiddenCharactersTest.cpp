#include "foundation/HiddenCharacters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HiddenCharacters, EachIsShownAsATokenAndEverythingElseAsItIs)
{
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"", ""},
        {"rtl\u202Egnp.exe", "rtl<U+202E>gnp.exe"},
        {"\u200B\u200F\u202A\u2060\u2066\u2069\uFEFF\u061C",
         "<U+200B><U+200F><U+202A><U+2060><U+2066><U+2069><U+FEFF><U+061C>"},
        // Neighbours, and other characters of the same first bytes, stay.
        {"\u200A\u2010\u2029\u202F\u205F\u206A\u20AC\uFEFE\u061B", "\u200A\u2010\u2029\u202F\u205F\u206A\u20AC\uFEFE\u061B"},
        // Bytes that are not UTF-8 are left for the painter (which shows U+FFFD).
        {"bad \xE2\x80 \xEF\xBB \xD8", "bad \xE2\x80 \xEF\xBB \xD8"},
        {"cut \xE2\x80\xAE\xE2\x80", "cut <U+202E>\xE2\x80"},
        {"line\nbreak", "line\nbreak"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s::base::visibly(c.text), c.shown) << c.shown;
        std::string appended = "x";
        s::base::appendVisibly(appended, c.text);
        EXPECT_EQ(appended, "x" + c.shown);
    }
    EXPECT_EQ(s::base::isolatedVisibly("\u05D0\u202E"), "\u2068\u05D0<U+202E>\u2069");
}

}  // namespace
