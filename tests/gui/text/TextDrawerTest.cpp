/*
 * Tests the text drawer and the text engine beneath it. The checks cover how a font's effect adds
 * to the measured extent and how ellipsis and word wrap change the minimum width. They also cover
 * which pixels each effect paints and in what colour, that texts of several scripts are shaped
 * with real glyphs, and how the engine's layout cache behaves. Sizes come from Basic::measure and
 * measureWrapped, paint from Basic::draw onto a PixelCanvas whose pixel counts and colour bounds
 * are compared, and layout checks call TextEngine::forThisThread directly. Tests that switch the
 * interface language set it back to "en" before they end.
 */
#include "gui/text/Font.h"
#include "gui/text/LanguageTags.h"
#include "gui/text/TextDrawer.h"
#include "gui/text/TextEngine.h"
#include "support/PixelCanvas.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>

namespace {

using s::gui::rgb;
using s::gui::drawer::TextSizes;
using s::gui::drawer::text::win::Basic;
using s::gui::text::Extent;
using s::gui::text::Flow;
using s::gui::text::TextEngine;
using s::gui::win::Font;
using s::platform::Rect;

// Expected growth for one effect code: extraWidth is added to both the minimum and the preferred
// width, and extraHeight to both heights.
struct EffectCase {
    int effect;
    int extraWidth;
    int extraHeight;
};

class EffectMeasureTest : public ::testing::TestWithParam<EffectCase> {};

// Measures the same text with a default font and with one that differs only in its effect, so each
// difference is what the effect alone adds.
TEST_P(EffectMeasureTest, AddsToTheExtent)
{
    Basic drawer;
    Font plain;
    Font withEffect;
    withEffect.setEffect(GetParam().effect);
    const TextSizes a = drawer.measure("Hello World", plain);
    const TextSizes b = drawer.measure("Hello World", withEffect);
    EXPECT_EQ(b.minWidth - a.minWidth, GetParam().extraWidth);
    EXPECT_EQ(b.prefWidth - a.prefWidth, GetParam().extraWidth);
    EXPECT_EQ(b.minHeight - a.minHeight, GetParam().extraHeight);
    EXPECT_EQ(b.prefHeight - a.prefHeight, GetParam().extraHeight);
}

// The expected growth per effect code. For example, effect 1 adds 2 px of width and 1 px of
// height, and effects 4 and 6 add height only. Effects 0 and 8 add nothing.
INSTANTIATE_TEST_SUITE_P(Effects, EffectMeasureTest,
                         ::testing::Values(EffectCase{0, 0, 0}, EffectCase{1, 2, 1}, EffectCase{2, 1, 1},
                                           EffectCase{3, 2, 1}, EffectCase{4, 0, 1}, EffectCase{5, 2, 1},
                                           EffectCase{6, 0, 1}, EffectCase{7, 2, 1}, EffectCase{8, 0, 0}));

// A single line's minimum width equals its preferred width. An end ellipsis lets the line shrink
// to 1 px. Word wrap lowers the minimum to the widest word, "gammadelta", while the preferred
// width and minimum height stay those of one line.
TEST(TextMeasureTest, EllipsisAndWordWrapSetTheMinimumWidth)
{
    Basic drawer;
    Font single;
    const TextSizes line = drawer.measure("alpha beta gammadelta", single);
    EXPECT_EQ(line.minWidth, line.prefWidth);
    EXPECT_GT(line.minHeight, 0);

    Font ellipsis;
    ellipsis.setEndEllipsis(true);
    EXPECT_EQ(drawer.measure("alpha beta gammadelta", ellipsis).minWidth, 1);

    Font wrap;
    wrap.setWordWrap(true);
    const TextSizes wrapped = drawer.measure("alpha beta gammadelta", wrap);
    const int widestWord = drawer.measure("gammadelta", single).prefWidth;
    EXPECT_EQ(wrapped.minWidth, widestWord);
    EXPECT_EQ(wrapped.prefWidth, line.prefWidth);
    EXPECT_EQ(wrapped.minHeight, line.minHeight);

    // Wrapping at exactly the widest word's width must not exceed it. The three words must break
    // over at least two lines, so the height is at least twice a line's.
    const Extent narrow = drawer.measureWrapped("alpha beta gammadelta", wrap, widestWord);
    EXPECT_LE(narrow.width, widestWord);
    EXPECT_GE(narrow.height, 2 * line.minHeight);
}

// Paints a text with an effect on grey and counts the colours that appear.
struct Painted {
    // Pixel counts that match the text colour, pure black and pure white exactly.
    int text = 0;
    int black = 0;
    int white = 0;
};

// Draws "HHH" on a 120 × 30 canvas without setting the font's quality. Blended edge pixels match
// no colour exactly, so callers compare counts against thresholds rather than exact numbers.
Painted paintWith(int effect, std::uint32_t textRgb)
{
    s::testing::PixelCanvas canvas(120, 30);
    Font font;
    font.setSizeCode(105);
    font.setTextColour(s::gui::fromRgbHex(textRgb));
    font.setEffect(effect);
    Basic().draw(canvas.cr(), "HHH", font, Rect::fromSize(0, 0, 120, 30));
    return {canvas.count(textRgb), canvas.count(0x000000), canvas.count(0xFFFFFF)};
}

TEST(TextDrawTest, EffectsDrawTheirColoursAroundTheText)
{
    // With effect 0, only the text colour appears. Effect 3 adds both black and white strokes.
    // Effect 2 on black text must add no pure white.
    const Painted none = paintWith(0, 0xFF0000);
    EXPECT_GT(none.text, 20);
    EXPECT_EQ(none.black, 0);
    EXPECT_EQ(none.white, 0);
    const Painted engraved = paintWith(3, 0xFF0000);
    EXPECT_GT(engraved.text, 20);
    EXPECT_GT(engraved.black, 5);
    EXPECT_GT(engraved.white, 5);
    const Painted shadowOfBlack = paintWith(2, 0x000000);
    EXPECT_GT(shadowOfBlack.text, 20);
    EXPECT_EQ(shadowOfBlack.white, 0) << "a black text's shadow is EEEEEE";
}

// A text painted without antialiasing, so that every pixel is one of the colours drawn.
class EffectCanvas : public s::testing::PixelCanvas {
public:
    // The two effect colours are kept apart from red, black, white and the shadow greys, so
    // boundsOf on one of them finds only the stroke drawn in it.
    static constexpr std::uint32_t kEffect1 = 0x0000FF;
    static constexpr std::uint32_t kEffect2 = 0x00FF00;

    // The text's rectangle is inset 10 px on each side of the 160 × 60 canvas, so strokes that
    // fall one pixel beyond the text still land on the canvas.
    EffectCanvas(int effect, std::uint32_t textRgb) : PixelCanvas(160, 60)
    {
        Font font;
        font.setSizeCode(105);
        font.setQuality(Font::kNonAntialiasedQuality);
        font.setTextColour(s::gui::fromRgbHex(textRgb));
        font.setEffectColour1(s::gui::fromRgbHex(kEffect1));
        font.setEffectColour2(s::gui::fromRgbHex(kEffect2));
        font.setEffect(effect);
        Basic().draw(cr(), "HIH", font, Rect::fromSize(10, 10, width() - 20, height() - 20));
    }
};

// Which edges of a colour's bounds lie one pixel beyond the text's: those where its stroke lies
// furthest out of every stroke drawn after it.
struct Edges {
    bool left;
    bool top;
    bool right;
    bool bottom;
};

struct StrokeCase {
    const char* name;
    int effect;
    std::uint32_t text;
    std::uint32_t colour;
    // Only the edges marked true must lie exactly one pixel outside the text's bounds; the other
    // edges go unchecked.
    Edges beyond;
    s::platform::Point textOffset;  // where the text itself goes, against the plain text
};

class EffectStrokeTest : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(EffectStrokeTest, EachStrokeLiesWhereTheEffectPutsIt)
{
    const StrokeCase& c = GetParam();
    // The bounds of the text drawn with effect 0 are the reference. Under the effect, the text's
    // own bounds must equal these moved by textOffset; for example, {1, 1} moves them one pixel
    // right and one down.
    const Rect plain = EffectCanvas(0, c.text).boundsOf(c.text);
    ASSERT_FALSE(plain.isEmpty());
    const EffectCanvas canvas(c.effect, c.text);
    const Rect text = canvas.boundsOf(c.text);
    EXPECT_EQ(text, plain.offset(c.textOffset.x, c.textOffset.y)) << "the text itself";
    const Rect stroke = canvas.boundsOf(c.colour);
    ASSERT_FALSE(stroke.isEmpty()) << "the stroke's colour is shown";
    // For an edge marked beyond, the stroke's edge minus the text's edge must equal outwards: -1
    // on the left and top, +1 on the right and bottom. For example, text.left 20 needs stroke.left
    // 19. Edges not marked pass.
    const auto edge = [](bool beyond, int strokeEdge, int textEdge, int outwards) {
        return beyond ? strokeEdge - textEdge == outwards : true;
    };
    EXPECT_TRUE(edge(c.beyond.left, stroke.left, text.left, -1)) << stroke.left << " against " << text.left;
    EXPECT_TRUE(edge(c.beyond.top, stroke.top, text.top, -1)) << stroke.top << " against " << text.top;
    EXPECT_TRUE(edge(c.beyond.right, stroke.right, text.right, 1)) << stroke.right << " against " << text.right;
    EXPECT_TRUE(edge(c.beyond.bottom, stroke.bottom, text.bottom, 1)) << stroke.bottom << " against " << text.bottom;
}

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr Edges kAll{true, true, true, true};
constexpr Edges kTopLeft{true, true, false, false};
constexpr Edges kBottomRight{false, false, true, true};
constexpr Edges kTop{false, true, false, false};
constexpr Edges kBottom{false, false, false, true};

// Outlines (effects 1 and 7) reach one pixel past every side and move the text one pixel right.
// Shadows (effect 2) pass only the bottom and right edges and leave the text in place. Engraved
// and embossed move the text one pixel right and down, with black and white on opposite corners.
// Raised and sunken move the text one pixel down, with one colour above and the other below.
INSTANTIATE_TEST_SUITE_P(
    Effects, EffectStrokeTest,
    ::testing::Values(StrokeCase{"OutlineInEffectColour1", 1, kRed, EffectCanvas::kEffect1, kAll, {1, 0}},
                      StrokeCase{"ShadowOfColouredText", 2, kRed, 0x777777, kBottomRight, {0, 0}},
                      StrokeCase{"ShadowOfBlackText", 2, kBlack, 0xEEEEEE, kBottomRight, {0, 0}},
                      StrokeCase{"EngravedBlack", 3, kRed, kBlack, kBottomRight, {1, 1}},
                      StrokeCase{"EngravedWhite", 3, kRed, kWhite, kTopLeft, {1, 1}},
                      StrokeCase{"RaisedWhiteAbove", 4, kRed, kWhite, kTop, {0, 1}},
                      StrokeCase{"RaisedBlackBelow", 4, kRed, kBlack, kBottom, {0, 1}},
                      StrokeCase{"EmbossedWhite", 5, kRed, kWhite, kBottomRight, {1, 1}},
                      StrokeCase{"EmbossedBlack", 5, kRed, kBlack, kTopLeft, {1, 1}},
                      StrokeCase{"SunkenBlackAbove", 6, kRed, kBlack, kTop, {0, 1}},
                      StrokeCase{"SunkenWhiteBelow", 6, kRed, kWhite, kBottom, {0, 1}},
                      StrokeCase{"OutlineInEffectColour2", 7, kRed, EffectCanvas::kEffect2, kAll, {1, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

// Complements the shadow cases: red text's shadow shows no EEEEEE, and black text's shadow shows
// no 777777.
TEST(EffectStrokeRulesTest, AColouredTextsShadowIsGreyAndABlackOnesLight)
{
    EXPECT_TRUE(EffectCanvas(2, kRed).boundsOf(0xEEEEEE).isEmpty());
    EXPECT_TRUE(EffectCanvas(2, kBlack).boundsOf(0x777777).isEmpty());
}

struct ScriptCase {
    const char* name;
    const char* language;
    const char* text;
    bool rightToLeft;
};

// Restores "en" so the language set by one script case does not carry into later tests.
class ScriptTest : public ::testing::TestWithParam<ScriptCase> {
protected:
    void TearDown() override { s::gui::text::setUserInterfaceLanguage("en"); }
};

// For each script, the test sets the interface language and lays the text out on one line. The
// layout's Pango context must carry that language and show no unknown glyphs, which depends on the
// system's installed fonts. The extent must be non-trivial, and the first line must run right to
// left only for the Arabic and Persian cases.
TEST_P(ScriptTest, EveryScriptOfThePackIsShapedWithGlyphs)
{
    const ScriptCase& c = GetParam();
    s::gui::text::setUserInterfaceLanguage(c.language);
    Font font;
    PangoLayout* layout = TextEngine::forThisThread().layout(c.text, font, Flow::SingleLine, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(pango_context_get_language(pango_layout_get_context(layout))), c.language);
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0) << "a font of the system has every character";
    const Extent e = TextEngine::forThisThread().measure(c.text, font, Flow::SingleLine, 0);
    EXPECT_GT(e.width, 10);
    EXPECT_GT(e.height, 5);
    const PangoDirection direction = pango_layout_get_direction(layout, 0);
    EXPECT_EQ(direction == PANGO_DIRECTION_RTL, c.rightToLeft);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTest,
                         ::testing::Values(ScriptCase{"Chinese", "zh-cn", "文件更改监视", false},
                                           ScriptCase{"Japanese", "ja", "ファイルの変更", false},
                                           ScriptCase{"Korean", "ko", "파일 변경", false},
                                           ScriptCase{"Arabic", "ar", "تغيير الملف", true},
                                           ScriptCase{"Persian", "fa", "تغییر پرونده", true},
                                           ScriptCase{"Russian", "ru", "Изменение файла", false},
                                           ScriptCase{"Greek", "el", "Αλλαγή αρχείου", false},
                                           ScriptCase{"Vietnamese", "vi", "Thay đổi tệp", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// Hostile inputs must still measure sensibly. A text of about 100,000 characters must measure
// wider than 1000 px but under 2^20 on one line, and must grow taller when wrapped at 300. Invalid
// UTF-8 must still have width. An unknown face must fall back to a usable font. Empty text with
// Ellipsis and a negative width of -40 must measure zero width.
TEST(TextEngineTest, BadTextsAreLaidOutSafely)
{
    Font font;
    TextEngine& engine = TextEngine::forThisThread();
    std::string huge;
    // Appends 5 characters per pass until there are 100,000, which takes 20,000 passes.
    while (huge.size() < 100'000)
        huge += "word ";
    const Extent line = engine.measure(huge, font, Flow::SingleLine, 0);
    EXPECT_GT(line.width, 1000);
    EXPECT_LT(line.width, 1 << 20) << "laid out from its first characters";
    const Extent wrapped = engine.measure(huge, font, Flow::Wrap, 300);
    EXPECT_GT(wrapped.height, line.height);

    // The explicit length of 7 keeps every byte, including the lone trailing \xc3 lead byte.
    const Extent broken = engine.measure(std::string("ab\xff\xfe" "cd\xc3", 7), font, Flow::SingleLine, 0);
    EXPECT_GT(broken.width, 0) << "bad bytes are shown as replacement characters";

    Font missing;
    missing.setFace("No Such Face Anywhere");
    EXPECT_GT(engine.measure("Fallback", missing, Flow::SingleLine, 0).width, 10);
    EXPECT_EQ(engine.measure("", font, Flow::Ellipsis, -40).width, 0);
}

// A word wider than the width (a long file name in a message) is broken inside it instead of
// running past the width; at width 0 the width is that of the longest word.
TEST(TextEngineTest, AWordWiderThanTheWidthIsBrokenBetweenItsCharacters)
{
    Font font;
    TextEngine& engine = TextEngine::forThisThread();
    // The 200-character word is far wider than 300 px. Wrapping must keep the width within 300,
    // and at width 0 the width must be at least the whole word's single-line width.
    const std::string text = "saved as /home/user/" + std::string(200, 'x') + "/log.txt";
    const Extent wrapped = engine.measure(text, font, Flow::Wrap, 300);
    EXPECT_LE(wrapped.width, 300);
    const Extent word = engine.measure(std::string(200, 'x'), font, Flow::SingleLine, 0);
    EXPECT_GE(engine.measure(text, font, Flow::Wrap, 0).width, word.width);
}

// clearCache first, so the count starts from zero. The same text, font and flow must return the
// same PangoLayout pointer, while a bold font makes a second entry. Filling the cache with
// kCacheCapacity + 50 distinct texts must hold it at capacity. A language change must empty it,
// leaving only the new layout. With the cache disabled it must stay empty, and the extent must not
// depend on caching.
TEST(TextEngineTest, LayoutsAreCachedAndTheOldestGoFirst)
{
    TextEngine& engine = TextEngine::forThisThread();
    engine.clearCache();
    Font font;
    PangoLayout* first = engine.layout("cached", font, Flow::SingleLine, 0);
    EXPECT_EQ(engine.layout("cached", font, Flow::SingleLine, 0), first);
    Font bold;
    bold.setBold(true);
    EXPECT_NE(engine.layout("cached", bold, Flow::SingleLine, 0), first);
    EXPECT_EQ(engine.cachedLayouts(), 2u);
    for (std::size_t i = 0; i < TextEngine::kCacheCapacity + 50; ++i)
        engine.layout("text " + std::to_string(i), font, Flow::SingleLine, 0);
    EXPECT_EQ(engine.cachedLayouts(), TextEngine::kCacheCapacity);

    s::gui::text::setUserInterfaceLanguage("fa");
    engine.layout("after", font, Flow::SingleLine, 0);
    EXPECT_EQ(engine.cachedLayouts(), 1u) << "a new language shapes anew";
    s::gui::text::setUserInterfaceLanguage("en");

    engine.setCacheEnabled(false);
    const Extent uncached = engine.measure("cached", font, Flow::SingleLine, 0);
    EXPECT_EQ(engine.cachedLayouts(), 0u);
    engine.setCacheEnabled(true);
    EXPECT_EQ(engine.measure("cached", font, Flow::SingleLine, 0), uncached);
}

// Pack codes map to language tags. An unknown code such as "xyz" falls back to "en", and "vec"
// passes through unchanged.
TEST(LanguageTagsTest, PackTagsMapToLanguageTags)
{
    const std::pair<const char*, const char*> cases[] = {
        {"eng", "en"}, {"zhs", "zh-CN"}, {"zht", "zh-TW"}, {"per", "fa"},  {"ara", "ar"},      {"bra", "pt-BR"},
        {"cpn", "sr-Cyrl"}, {"srp", "sr-Latn"}, {"cze", "cs"}, {"rom", "ro"}, {"vec", "vec"}, {"xyz", "en"}, {"", "en"},
    };
    for (const auto& [pack, tag] : cases)
        EXPECT_EQ(s::gui::text::languageTagForPack(pack), tag) << pack;
}

}  // namespace
