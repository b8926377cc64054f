/*
 * Pixel tests for the thin skin's drawers: window frame and corners, button faces, shaded borders,
 * glyphs and check boxes. Each test sets a drawer's colours, paints onto a PixelCanvas through its
 * cairo context, then reads single pixels, counts the pixels of one colour, or takes the bounds of
 * a colour. The colours are chosen apart from each other (0x0000C0 for frames and glyphs, 0x00C000
 * for text, 0x909090 for disabled), so that counting one colour picks out one part of the render.
 * The ButtonDrawerTest fixture gives its tests one button drawer and one font, both set up in
 * SetUp.
 */
#include "gui/skin/BorderDrawer.h"
#include "gui/skin/ButtonThin.h"
#include "gui/skin/CheckBoxThin.h"
#include "gui/drawer/Glyphs.h"
#include "gui/skin/WindowThin.h"
#include "gui/text/Font.h"

#include "support/PixelCanvas.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace {

using namespace s::gui;
using namespace s::gui::drawer;
using s::platform::Rect;

using Canvas = s::testing::PixelCanvas;

// First square corners with an opaque background: the frame takes the outermost pixel on every
// side (corner, far corner, mid top edge) and the background fills the inside from (1,1).
TEST(WindowDrawerTest, PaintsBackgroundFrameAndCorners)
{
    window::win::Thin drawer;
    drawer.setBackgroundColour(fromRgbHex(0x112233), true);
    drawer.setFrameColour(fromRgbHex(0xAABBCC));
    Canvas square(40, 20);
    drawer.paintFrame(square.cr(), {40, 20});
    EXPECT_EQ(square.at(0, 0), 0xAABBCCu);
    EXPECT_EQ(square.at(39, 19), 0xAABBCCu);
    EXPECT_EQ(square.at(20, 0), 0xAABBCCu);
    EXPECT_EQ(square.at(1, 1), 0x112233u);
    EXPECT_EQ(square.at(20, 10), 0x112233u);
    // An empty region stands for the whole rectangle; no shape needs to be cut.
    EXPECT_TRUE(drawer.region(40, 20).empty()) << "square corners keep the whole rectangle";

    // The assertions expect the first argument to shape the top corners and the second the bottom
    // ones: the top-left curve still has frame at x=4 on row 1, the bottom-left only at x=1 on row
    // 18.
    drawer.setCorners(window::win::Thin::kLargeRound, window::win::Thin::kSmallRound);
    Canvas round(40, 20);
    drawer.paintFrame(round.cr(), {40, 20});
    EXPECT_EQ(round.at(4, 1), 0xAABBCCu) << "a run of five on row 1";
    EXPECT_EQ(round.at(5, 1), 0x112233u);
    // Mirror of x=4 on the right edge: 39 - 4 = 35.
    EXPECT_EQ(round.at(35, 1), 0xAABBCCu);
    EXPECT_EQ(round.at(0, 5), 0xAABBCCu);
    EXPECT_EQ(round.at(1, 5), 0x112233u);
    EXPECT_EQ(round.at(1, 18), 0xAABBCCu) << "a small mark at the bottom";
    EXPECT_EQ(round.at(2, 18), 0x112233u);
    // With rounded corners the region is a list of rectangles. The first starts right of x=0
    // because the top row is cut. Their summed area must lie between 740 and 800, so the four
    // corners together remove fewer than 60 pixels.
    const std::vector<Rect> region = drawer.region(40, 20);
    ASSERT_FALSE(region.empty());
    EXPECT_GT(region.front().left, 0);
    int area = 0;
    for (const Rect& r : region)
        area += r.width() * r.height();
    EXPECT_LT(area, 40 * 20);
    EXPECT_GT(area, 40 * 20 - 60);

    // false turns the background off, so paintFrame leaves the inside of the canvas as it was; the
    // canvas is pre-filled with 0x445566 to show that.
    drawer.setBackgroundColour(fromRgbHex(0x112233), false);
    Canvas clear(10, 10, 0x445566);
    drawer.paintFrame(clear.cr(), {10, 10});
    EXPECT_EQ(clear.at(5, 5), 0x445566u) << "not opaque: the background stays";
}

// Going by the assertions, the first colour of setColours is the frame and glyph colour, the
// second the disabled colour and the fourth the fill of a pushed button. gtest builds a new
// fixture for every test, so changes to the font in one test do not carry over to the next.
class ButtonDrawerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drawer.setColours(fromRgbHex(0x0000C0), fromRgbHex(0x909090), fromRgbHex(0x0000C0), fromRgbHex(0xC0C000));
        font.setTextColour(fromRgbHex(0x00C000));
    }
    // Builds a 30×20 face at the origin. The default text starts with '#', so it names a glyph
    // rather than a text. The face points at the fixture's font and must not outlive the fixture.
    ButtonFace face(MouseState state, std::string_view text = "#Stop")
    {
        ButtonFace f;
        f.rect = Rect::fromSize(0, 0, 30, 20);
        f.mouseState = state;
        f.text = text;
        f.font = &font;
        return f;
    }
    button::win::Thin drawer;
    win::Font font;
};

TEST_F(ButtonDrawerTest, FramesFillAndGlyphFollowTheState)
{
    Canvas flat(30, 20);
    ButtonFace normal = face(MouseState::Normal);
    // Without drawerFlag a normal button gets no frame, so the left edge keeps the canvas colour
    // while the glyph is still drawn.
    normal.drawerFlag = false;
    drawer.drawButton(flat.cr(), normal);
    EXPECT_EQ(flat.at(0, 10), 0x808080u) << "a normal button without the frame flag is flat";
    EXPECT_GT(flat.count(0x0000C0), 10) << "its glyph in the frame colour";

    Canvas fourth(30, 20);
    // fourthFlag alone is enough to frame the normal state, even with drawerFlag still off.
    normal.fourthFlag = true;
    drawer.drawButton(fourth.cr(), normal);
    EXPECT_EQ(fourth.at(0, 10), 0x0000C0u) << "the fourth flag frames it";

    // With the face's default flags, every mouse state is framed on both the left edge and the
    // bottom-right corner.
    for (MouseState state : {MouseState::Normal, MouseState::Hover, MouseState::Pressed}) {
        Canvas framed(30, 20);
        drawer.drawButton(framed.cr(), face(state));
        EXPECT_EQ(framed.at(0, 10), 0x0000C0u) << static_cast<int>(state);
        EXPECT_EQ(framed.at(29, 19), 0x0000C0u) << static_cast<int>(state);
    }

    Canvas pushed(30, 20);
    // An empty text keeps the glyph out, so that only the fill is checked. The fill starts one
    // pixel in, and the corner pixel stays the canvas colour.
    ButtonFace p = face(MouseState::Normal, "");
    p.pushed = true;
    p.drawerFlag = false;
    drawer.drawButton(pushed.cr(), p);
    EXPECT_EQ(pushed.at(1, 1), 0xC0C000u) << "the pushed fill one pixel in";
    EXPECT_EQ(pushed.at(0, 0), 0x808080u);

    // When disabled, the frame takes the disabled colour and nothing is drawn in the normal frame
    // colour, the glyph included.
    Canvas disabled(30, 20);
    ButtonFace d = face(MouseState::Normal);
    d.enabled = false;
    drawer.drawButton(disabled.cr(), d);
    EXPECT_EQ(disabled.at(0, 10), 0x909090u);
    EXPECT_EQ(disabled.count(0x0000C0), 0);
}

// The default button of a window (a message box's OK or Yes) is set apart by a second ring in
// its frame colour, inside the frame; a disabled one is not.
TEST_F(ButtonDrawerTest, TheDefaultButtonHasASecondRing)
{
    // The outer ring at x=0 is there in both cases. The second ring, at x=1 and at the inner
    // bottom-right corner (28,18), appears only for the default button. Pixel 2 must never take
    // the frame colour, which separates a ring from a fill.
    for (bool isDefault : {false, true}) {
        Canvas c(30, 20);
        ButtonFace f = face(MouseState::Normal, "");
        f.isDefault = isDefault;
        drawer.drawButton(c.cr(), f);
        EXPECT_EQ(c.at(0, 10), 0x0000C0u);
        EXPECT_EQ(c.at(1, 10) == 0x0000C0u, isDefault);
        EXPECT_EQ(c.at(28, 18) == 0x0000C0u, isDefault);
        EXPECT_NE(c.at(2, 10), 0x0000C0u) << "one ring, not a fill";
    }
    Canvas disabled(30, 20);
    ButtonFace d = face(MouseState::Normal, "");
    d.isDefault = true;
    d.enabled = false;
    drawer.drawButton(disabled.cr(), d);
    // A disabled default button has no second ring in the disabled colour at x=1.
    EXPECT_NE(disabled.at(1, 10), 0x909090u);
}

TEST_F(ButtonDrawerTest, ThePressOffsetMovesTheContentAPixelEachWay)
{
    // Paints "#." on white and finds the bounding box of the glyph colour, scanning only x 2..27
    // and y 2..17 so that frame pixels are not counted. r starts inverted ({30,20,0,0}), so with
    // no hit it stays empty. A single hit at (14,9) gives {14,9,15,10}.
    const auto glyphBounds = [&](MouseState state, bool pushed) {
        Canvas c(30, 20, 0xFFFFFF);
        ButtonFace f = face(state, "#.");
        f.drawerFlag = false;
        f.pushed = pushed;
        // Hover and pressed frames would hide the glyph's bounds; the fill of a pushed button
        // stays out of the glyph colour.
        drawer.drawButton(c.cr(), f);
        Rect r{30, 20, 0, 0};
        for (int y = 2; y < 18; ++y) {
            for (int x = 2; x < 28; ++x) {
                if (c.at(x, y) == 0x0000C0u)
                    r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
            }
        }
        return r;
    };
    const Rect normal = glyphBounds(MouseState::Normal, false);
    const Rect hover = glyphBounds(MouseState::Hover, false);
    const Rect pressed = glyphBounds(MouseState::Pressed, false);
    ASSERT_FALSE(normal.isEmpty());
    // Against the normal position, hover moves the glyph one pixel up and left, and pressed one
    // pixel down and right.
    EXPECT_EQ(hover.left, normal.left - 1);
    EXPECT_EQ(hover.top, normal.top - 1);
    EXPECT_EQ(pressed.left, normal.left + 1);
    EXPECT_EQ(pressed.top, normal.top + 1);
    // On a pushed button the offsets swap: hover takes the pressed offset and pressed takes the
    // hover one.
    EXPECT_EQ(glyphBounds(MouseState::Hover, true).left, pressed.left) << "pushed, hover looks pressed";
    EXPECT_EQ(glyphBounds(MouseState::Pressed, true).left, hover.left);
}

// A text without '#' is drawn with the font, in its text colour. The 60-pixel width leaves room
// for the word.
TEST_F(ButtonDrawerTest, ATextIsDrawnInTheStatesFontColour)
{
    Canvas c(60, 20);
    ButtonFace f = face(MouseState::Normal, "Stop");
    f.rect = Rect::fromSize(0, 0, 60, 20);
    font.setBold(true);
    drawer.drawButton(c.cr(), f);
    EXPECT_GT(c.count(0x00C000), 10);
    Canvas unknown(60, 20);
    // A name that starts with '#' but is no glyph falls back to being drawn as text.
    f.text = "#NotAGlyph";
    drawer.drawButton(unknown.cr(), f);
    EXPECT_GT(unknown.count(0x00C000), 10) << "a name of no glyph is a text";
}

// Without shading, Raised draws a single ring in the base colour itself. The pixel at (1,1) keeps
// the canvas's 0 fill, so there is no second ring.
TEST(BorderDrawerTest, ShadingDerivesTheTonesOfTheBase)
{
    const Colour base = fromRgbHex(0x808080);
    BorderDrawer border;
    Canvas plain(10, 10, 0);
    border.draw(plain.cr(), Rect::fromSize(0, 0, 10, 10), base, BorderDrawer::Style::Raised);
    EXPECT_EQ(plain.at(0, 0), 0x808080u);
    EXPECT_EQ(plain.at(9, 9), 0x808080u);
    EXPECT_EQ(plain.at(1, 1), 0x000000u);

    // With shading there are two rings, each edge a scaled tone of the base.
    border.setShading(true);
    Canvas raised(10, 10, 0);
    border.draw(raised.cr(), Rect::fromSize(0, 0, 10, 10), base, BorderDrawer::Style::Raised);
    EXPECT_EQ(raised.at(0, 5), toRgbHex(scaled(base, 1.15)));
    EXPECT_EQ(raised.at(1, 5), toRgbHex(scaled(base, 1.05)));
    EXPECT_EQ(raised.at(9, 5), toRgbHex(scaled(base, 0.5)));
    EXPECT_EQ(raised.at(8, 5), toRgbHex(scaled(base, 0.85)));
    Canvas pressed(10, 10, 0);
    border.draw(pressed.cr(), Rect::fromSize(0, 0, 10, 10), base, BorderDrawer::Style::Pressed);
    // Only the blue byte is compared; for a grey base that is enough to tell dark from light.
    EXPECT_LT(pressed.at(0, 5) & 0xFF, 0x80u) << "dark on top and left";
    EXPECT_GT(pressed.at(9, 5) & 0xFF, pressed.at(0, 5) & 0xFF);
    // scaled clamps each channel: 0xF0 × 1.15 = 276, kept at 255.
    EXPECT_EQ(toRgbHex(scaled(fromRgbHex(0xF0F0F0), 1.15)), 0xFFFFFFu) << "capped at 255";
}

// One pixel of a 10×10 border and the factor that scaled must apply to the base to give its
// colour.
struct ToneCase {
    BorderDrawer::Style style;
    int x;
    int y;
    double tone;  // of the base colour
};

class BorderToneTest : public ::testing::TestWithParam<ToneCase> {};

// The expected colour is derived through the same scaled and toRgbHex as the drawer's tones, so
// rounding matches.
TEST_P(BorderToneTest, EachEdgeOfEachRingHasItsTone)
{
    const ToneCase& c = GetParam();
    const Colour base = fromRgbHex(0x808080);
    BorderDrawer border;
    border.setShading(true);
    Canvas canvas(10, 10, 0);
    border.draw(canvas.cr(), Rect::fromSize(0, 0, 10, 10), base, c.style);
    EXPECT_EQ(canvas.at(c.x, c.y), toRgbHex(scaled(base, c.tone)));
}

// Raised: the outer ring ×1.15 on top and left and ×0.5 on bottom and right, the inner ring ×1.05
// and ×0.85. Pressed is the reverse: the dark tones on top and left, the light ones on bottom and
// right.
INSTANTIATE_TEST_SUITE_P(
    Rings, BorderToneTest,
    ::testing::Values(ToneCase{BorderDrawer::Style::Raised, 0, 5, 1.15}, ToneCase{BorderDrawer::Style::Raised, 5, 0, 1.15},
                      ToneCase{BorderDrawer::Style::Raised, 1, 5, 1.05}, ToneCase{BorderDrawer::Style::Raised, 5, 1, 1.05},
                      ToneCase{BorderDrawer::Style::Raised, 9, 5, 0.5}, ToneCase{BorderDrawer::Style::Raised, 5, 9, 0.5},
                      ToneCase{BorderDrawer::Style::Raised, 8, 5, 0.85}, ToneCase{BorderDrawer::Style::Raised, 5, 8, 0.85},
                      ToneCase{BorderDrawer::Style::Pressed, 0, 5, 0.5}, ToneCase{BorderDrawer::Style::Pressed, 5, 0, 0.5},
                      ToneCase{BorderDrawer::Style::Pressed, 1, 5, 0.85}, ToneCase{BorderDrawer::Style::Pressed, 5, 1, 0.85},
                      ToneCase{BorderDrawer::Style::Pressed, 9, 5, 1.15}, ToneCase{BorderDrawer::Style::Pressed, 5, 9, 1.15},
                      ToneCase{BorderDrawer::Style::Pressed, 8, 5, 1.05}, ToneCase{BorderDrawer::Style::Pressed, 5, 8, 1.05},
                      ToneCase{BorderDrawer::Style::Flat, 0, 5, 1.0}, ToneCase{BorderDrawer::Style::Flat, 9, 5, 1.0}));

// One instance per name returned by glyphNames().
class GlyphTest : public ::testing::TestWithParam<std::string_view> {};

TEST_P(GlyphTest, DrawsInsideItsRectangleInItsColour)
{
    Canvas c(24, 24, 0xFFFFFF);
    const Rect cell = Rect::fromSize(4, 4, 16, 16);
    // drawGlyph must report success for every listed name.
    ASSERT_TRUE(drawGlyph(c.cr(), GetParam(), cell, fromRgbHex(0x000000)));
    int inside = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            if (c.at(x, y) == 0xFFFFFFu)
                continue;
            // Every drawn (non-white) pixel must lie in the cell or the one-pixel margin around it
            // (3..20), because edge pixels may spill out of the 4..19 cell.
            EXPECT_TRUE(Rect::fromSize(3, 3, 18, 18).contains({x, y})) << GetParam() << " at " << x << "," << y;
            // Only pixels inside the cell proper count toward the minimum of four.
            inside += cell.contains({x, y});
        }
    }
    EXPECT_GT(inside, 3) << GetParam();
    EXPECT_TRUE(isGlyph(GetParam()));
}

// gtest test names may hold only letters, digits and underscores, so every other byte becomes '_',
// including each byte of a multi-byte character. "#_" and "#." both become "__", and the index
// suffix keeps them apart.
INSTANTIATE_TEST_SUITE_P(All, GlyphTest, ::testing::ValuesIn(glyphNames()), [](const auto& test) {
    std::string name;
    for (unsigned char ch : test.param)
        name += std::isalnum(ch) ? static_cast<char>(ch) : '_';
    return name + "_" + std::to_string(test.index);
});

TEST(GlyphNamesTest, TheCaptionGlyphsAndTheOthersAreThere)
{
    for (std::string_view name :
         {"#_",          "#\u25A1",  "#\u2199",   "#X",         "#Resizer",   "#Transform", "#.",
          "#Play",       "#Pause",      "#Stop",      "#Speaker",   "#Mute",      "#Right",     "#RightRight",
          "#Left",       "#LeftLeft",   "#Up",        "#Down",      "#ThumbLineV", "#ThumbLineH", "#Minus",
          "#Plus",       "#PlusMinus",  "#Check",     "#Next",      "#Prev",      "#TreeClosed", "#TreeOpen",
          "#TurnRight",  "#TurnLeft",   "#OnTop",     "#FitWindow", "#FitToWindow", "#Palm",    "#KeepRatio"})
        EXPECT_TRUE(isGlyph(name)) << name;
    // A bare '#', a name without '#', and a name in the wrong case are all rejected; the lookup is
    // exact.
    EXPECT_FALSE(isGlyph("#"));
    EXPECT_FALSE(isGlyph("X"));
    EXPECT_FALSE(isGlyph("#x"));
    Canvas c(4, 4);
    // An unknown name draws nothing and returns false.
    EXPECT_FALSE(drawGlyph(c.cr(), "#Nothing", Rect::fromSize(0, 0, 4, 4), 0));
    // A known name returns true even when the rectangle is empty.
    EXPECT_TRUE(drawGlyph(c.cr(), "#X", Rect{}, 0)) << "an empty rectangle draws nothing";
}

// The three colours, by the assertions, are the accent for box and tick, the caption colour and
// the disabled colour. The font's text colour matches the second, so the caption can be counted.
TEST(CheckBoxDrawerTest, BoxAndMarkInTheAccentColour)
{
    checkbox::win::Thin drawer;
    drawer.setColours(fromRgbHex(0x0000C0), fromRgbHex(0x00C000), fromRgbHex(0x909090));
    win::Font font;
    font.setTextColour(fromRgbHex(0x00C000));
    font.setBold(true);
    Canvas unchecked(80, 20, 0xFFFFFF);
    // The arguments after the font are checked and enabled, then the mouse state.
    drawer.drawCheckBox(unchecked.cr(), Rect::fromSize(0, 0, 80, 20), "Write", font, false, true, MouseState::Normal);
    Canvas checked(80, 20, 0xFFFFFF);
    drawer.drawCheckBox(checked.cr(), Rect::fromSize(0, 0, 80, 20), "Write", font, true, true, MouseState::Normal);
    // Checked and unchecked differ only by the tick, so its pixels are the surplus of accent
    // pixels.
    EXPECT_GT(checked.count(0x0000C0), unchecked.count(0x0000C0)) << "the tick";
    EXPECT_GT(unchecked.count(0x00C000), 10) << "the caption";
    Canvas disabled(80, 20, 0xFFFFFF);
    drawer.drawCheckBox(disabled.cr(), Rect::fromSize(0, 0, 80, 20), "Write", font, true, false, MouseState::Normal);
    // A disabled box uses no accent at all. Its pixels are in the disabled colour, which also
    // becomes the Disabled font role's text colour.
    EXPECT_EQ(disabled.count(0x0000C0), 0);
    EXPECT_GT(disabled.count(0x909090), 10);
    EXPECT_EQ(drawer.getSetting(ICheckBoxDrawer::FontRole::Disabled).getTextColour(), fromRgbHex(0x909090));
}

}  // namespace
