#include "lang/Placeholders.h"

#include <gtest/gtest.h>

namespace {

TEST(Placeholders, ValuesGoWhereTheirNumbersStandAndNothingElseChanges)
{
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"%1 not watched", "/home not watched"},
        {"%2 von %1", "40 von /home"},
        {"%1 %1", "/home /home"},
        {"100% %1", "100% /home"},
        {"%3 and %9 stay", "%3 and %9 stay"},
        {"%0 and % and %", "%0 and % and %"},
        {"%", "%"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s::lang::fillIn(c.pattern, {"/home", "40"}), c.text) << c.pattern;
    // A value is put in as it is, its own marks never read again.
    EXPECT_EQ(s::lang::fillIn("%1: %2", {"%2", "x"}), "%2: x");
}

}  // namespace
