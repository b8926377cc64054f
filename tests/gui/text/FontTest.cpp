/*
 * Tests Font. It covers how a size code sets the point size and weight and which codes are
 * ignored, and that an explicit bold or height survives a later size code. It also checks the
 * default values, inheriting from a FontSetting only what the font did not set itself, the
 * 31-character face limit, and how heights follow the text engine's resolution. setResolution
 * changes state shared by every Font, including ones already made, so fixtures set it to 96 before
 * each test; the resolution fixture also restores it afterwards.
 */
#include "gui/text/Font.h"
#include "gui/text/FontSetting.h"
#include "gui/text/TextEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using s::gui::rgb;
using s::gui::win::Font;
using s::gui::win::FontBase;
using s::gui::win::FontSetting;

struct SizeCodeCase {
    int code;
    int points;
    bool bold;
};

class SizeCodeTest : public ::testing::TestWithParam<SizeCodeCase> {
protected:
    void SetUp() override { s::gui::text::setResolution(96); }
};

TEST_P(SizeCodeTest, GivesPointsAndWeight)
{
    const SizeCodeCase& c = GetParam();
    Font font;
    font.setSizeCode(c.code);
    EXPECT_EQ(font.getSizeCode(), c.code);
    EXPECT_EQ(font.getPointSize(), c.points);
    EXPECT_EQ(font.isBold(), c.bold);
    EXPECT_EQ(font.getWeight(), c.bold ? 700 : 400);
    // The height is a negative pixel count, the points times 96/72 rounded. For example, 10 points
    // gives 13.33, which becomes -13, the same as a fresh font's height.
    EXPECT_EQ(font.getHeight(), -static_cast<int>(std::lround(c.points * 96 / 72.0)));
}

// The table shows small codes adding to 10 points (2 gives 12, -2 gives 8). Codes at 100 or beyond
// in either direction are bold, with 14 points plus the excess over 100 (105 gives 19, -104 gives
// 10).
INSTANTIATE_TEST_SUITE_P(Codes, SizeCodeTest,
                         ::testing::Values(SizeCodeCase{0, 10, false}, SizeCodeCase{-2, 8, false},
                                           SizeCodeCase{2, 12, false}, SizeCodeCase{99, 109, false},
                                           SizeCodeCase{100, 14, true}, SizeCodeCase{-104, 10, true},
                                           SizeCodeCase{105, 19, true}, SizeCodeCase{100001, 8, false}));

// Every code follows -104, and the font still reports -104, bold and 10 points' height. So these
// codes are ignored, not clamped.
TEST(FontTest, OtherLargeCodesChangeNothing)
{
    for (int code : {1000, -1000, 5555, 100000, 100002, -100001, std::numeric_limits<int>::min(),
                     std::numeric_limits<int>::max()}) {
        Font font;
        font.setSizeCode(-104);
        font.setSizeCode(code);
        EXPECT_EQ(font.getSizeCode(), -104) << code;
        EXPECT_EQ(font.getHeight(), -13) << code;
        EXPECT_TRUE(font.isBold()) << code;
    }
}

// A bold or height set directly outranks the size code that follows it. A code giving negative
// points still yields a negative height and a pixel size of at least 1. An oversized height is
// stored as kMaxPixelHeight.
TEST(FontTest, ExplicitBoldAndHeightSurviveASizeCode)
{
    s::gui::text::setResolution(96);
    Font font;
    font.setBold(true);
    font.setHeight(-20);
    font.setSizeCode(-2);
    EXPECT_TRUE(font.isBold());
    EXPECT_EQ(font.getHeight(), -20);

    Font tiny;
    tiny.setSizeCode(-50);  // would be -40 points
    EXPECT_LT(tiny.getHeight(), 0);
    EXPECT_GE(tiny.pixelSize(), 1);
    tiny.setHeight(1'000'000);
    EXPECT_EQ(tiny.getHeight(), FontBase::kMaxPixelHeight);
}

// The first setter marks the font customized. Turning clear type off lowers the quality from 5 to
// 3.
TEST(FontTest, ResetValues)
{
    Font font;
    EXPECT_FALSE(font.isCustomized());
    EXPECT_EQ(font.getFace(), "Sans");
    EXPECT_EQ(font.getHeight(), -13);
    EXPECT_EQ(font.getWeight(), 400);
    EXPECT_EQ(font.getCharSet(), 1);
    EXPECT_EQ(font.getOutPrecision(), 1);
    EXPECT_EQ(font.getClipPrecision(), 2);
    EXPECT_EQ(font.getQuality(), 5);
    EXPECT_TRUE(font.isClearType());
    EXPECT_EQ(font.getPitchAndFamily(), 2);
    EXPECT_EQ(font.getTextColour(), rgb(0, 0, 0));
    EXPECT_EQ(font.getEffectColour1(), rgb(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(font.getEffect(), 0);
    font.setClearType(false);
    EXPECT_EQ(font.getQuality(), 3);
    EXPECT_TRUE(font.isCustomized());
}

// inheritFrom takes the face and underline from the source but keeps own's colour. Because own's
// size code decided weight and height, the source's bold and -30 are not taken. The quality 3
// comes from the source's clear type being off.
TEST(FontTest, InheritsOnlyWhatItDidNotSet)
{
    FontSetting source;
    source.setFace("DejaVu Serif");
    source.setTextColour(rgb(1, 2, 3));
    source.setUnderline(true);
    source.setBold(true);
    source.setHeight(-30);
    source.setClearType(false);

    Font own;
    own.setTextColour(rgb(9, 9, 9));
    own.setSizeCode(-2);
    own.inheritFrom(source);
    EXPECT_EQ(own.getFace(), "DejaVu Serif");
    EXPECT_TRUE(own.isUnderline());
    EXPECT_EQ(own.getTextColour(), rgb(9, 9, 9)) << "set here";
    EXPECT_FALSE(own.isBold()) << "the size code decided the weight";
    EXPECT_EQ(own.getPointSize(), 8) << "and the height";
    EXPECT_EQ(own.getQuality(), 3);
    EXPECT_FALSE(own.isExplicit(FontBase::kFace)) << "inherited values stay inherited";

    Font plain;
    plain.inheritFrom(source);
    EXPECT_TRUE(plain.isBold());
    EXPECT_EQ(plain.getHeight(), -30);

    // The next source replaces everything inherited from the first.
    FontSetting other;
    other.setTextColour(rgb(4, 5, 6));
    plain.inheritFrom(other);
    EXPECT_EQ(plain.getTextColour(), rgb(4, 5, 6));
    EXPECT_EQ(plain.getFace(), "Sans");

    // Unlike inheriting, makeFont gives the setting's values to the new font as explicit ones.
    Font* made = source.makeFont();
    EXPECT_EQ(made->getFace(), "DejaVu Serif");
    EXPECT_TRUE(made->isExplicit(FontBase::kFace));
    made->recycle();
}

// The limit counts characters, not bytes: 32 two-byte characters keep 31, which is 62 bytes. An
// empty face falls back to "Sans".
TEST(FontTest, AFaceKeepsItsFirst31Characters)
{
    Font font;
    font.setFace("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij");
    EXPECT_EQ(font.getFace(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
    font.setFace("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
                 "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9");
    EXPECT_EQ(font.getFace().size(), 62u) << "31 characters of two bytes, none cut";
    font.setFace("");
    EXPECT_EQ(font.getFace(), "Sans");
}

TEST(FontTest, LineHeightFollowsTheSize)
{
    Font small;
    small.setSizeCode(-2);
    Font large;
    large.setSizeCode(100);
    EXPECT_GT(small.getLineHeight(), 5);
    EXPECT_GT(large.getLineHeight(), small.getLineHeight());
}

struct ResolutionCase {
    const char* name;
    std::function<void(Font&)> set;
    int heightAt96;
    int heightAt144;
};

// TearDown puts 96 back, so the 144 set in this test does not reach later tests.
class FontResolutionTest : public ::testing::TestWithParam<ResolutionCase> {
protected:
    void SetUp() override { s::gui::text::setResolution(96); }
    void TearDown() override { s::gui::text::setResolution(96); }
};

// A font made at 96 is read again after the switch to 144 without being touched. Sizes given in
// points rescale: code 2 is 12 points, -16 at 96 and -24 at 144. A pixel height of -20 stays, even
// when a size code follows it. The line height is compared only when the height changed.
TEST_P(FontResolutionTest, APointSizeFollowsTheResolutionWhenEverItWasSet)
{
    const ResolutionCase& c = GetParam();
    Font before;
    c.set(before);
    EXPECT_EQ(before.getHeight(), c.heightAt96);
    const int lineAt96 = before.getLineHeight();
    s::gui::text::setResolution(144);
    Font after;
    c.set(after);
    EXPECT_EQ(before.getHeight(), c.heightAt144) << "set before the resolution was known";
    EXPECT_EQ(after.getHeight(), c.heightAt144);
    EXPECT_EQ(before.pixelSize(), std::abs(c.heightAt144));
    if (c.heightAt144 != c.heightAt96) {
        EXPECT_GT(before.getLineHeight(), lineAt96) << "measured again at the new size";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Setters, FontResolutionTest,
    ::testing::Values(ResolutionCase{"Fresh", [](Font&) {}, -13, -20},
                      ResolutionCase{"SizeCode", [](Font& f) { f.setSizeCode(2); }, -16, -24},
                      ResolutionCase{"BoldSizeCode", [](Font& f) { f.setSizeCode(105); }, -25, -38},
                      ResolutionCase{"PointSize", [](Font& f) { f.setPointSize(9); }, -12, -18},
                      ResolutionCase{"PixelHeight", [](Font& f) { f.setHeight(-20); }, -20, -20},
                      ResolutionCase{"PixelHeightThenSizeCode",
                                     [](Font& f) {
                                         f.setHeight(-20);
                                         f.setSizeCode(2);
                                     },
                                     -20, -20},
                      ResolutionCase{"InheritedPoints",
                                     [](Font& f) {
                                         FontSetting source;
                                         source.setSizeCode(2);
                                         f.inheritFrom(source);
                                     },
                                     -16, -24}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
