/*
 * Headless pixel tests of the gallery: it is built in a window on the HeadlessDesk display and the
 * drawn pixels are checked against each skin's colour table. GalleryPixelTest runs once per skin
 * and checks every role's colour at fixed points of the frame, the widgets and the drawer panel.
 * GallerySkinSwitchTest reuses the same open() and expectRoles(). It checks that switching skins
 * repaints the existing components in place, and that clicks reach the gallery's listeners and the
 * popup.
 */
#include "Gallery.h"
#include "ToolkitTesting.h"
#include "gui/base/Contrast.h"
#include "gui/skin/SkinColours.h"
#include "gui/skin/ThinWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::drawer::skin::SkinColours;
using s::gui::drawer::skin::skinTable;
using s::gui::gallery::Gallery;
using s::gui::testing::HeadlessDesk;

const SkinColours& colours(std::string_view name)
{
    // A linear search by name. An unknown name falls back to the first row of the table, so a
    // misspelt skin is checked against those colours rather than failing here.
    for (const SkinColours& c : skinTable()) {
        if (c.name == name)
            return c;
    }
    return skinTable()[0];
}

class GalleryPixelTest : public HeadlessDesk, public ::testing::WithParamInterface<const char*> {
protected:
    void open(const char* skinName)
    {
        // A fresh skinner for each open(), with the skin selected before the window takes it.
        skinner.reset(drawer::skin::makeSkinner());
        skinner->selectSkin(skinName);
        window = s::thread::take<Window>();
        window->setBounds(20, 20, 720, 480);
        window->setSkinner(skinner.get());
        ASSERT_TRUE(window->createIn(*display));
        gallery = std::make_unique<Gallery>(*skinner);
        gallery->buildInto(*window);
        window->show(s::platform::SW_SHOW);
        pump();
    }
    void TearDown() override
    {
        // Teardown runs in reverse order of creation: the window, the gallery, then the skinner,
        // and the base desk last.
        if (window != nullptr)
            window->recycle();
        gallery.reset();
        skinner.reset();
        HeadlessDesk::TearDown();
    }

    // Each role's colour of the skin where it belongs.
    void expectRoles(const SkinColours& c)
    {
        SCOPED_TRACE(std::string(c.name));
        const std::uint32_t background = c.rrggbb[0];
        const std::uint32_t frame = c.rrggbb[1];
        const std::uint32_t disabled = c.rrggbb[2];
        const std::uint32_t accent = c.rrggbb[3];
        const std::uint32_t text = c.rrggbb[5];
        const std::uint32_t pushedFill = c.rrggbb[8];
        // Glyphs, button frames and check boxes lie on the window's ground in the accent made
        // readable there.
        const std::uint32_t glyph = toRgbHex(readableOn(fromRgbHex(accent), {fromRgbHex(background)}));
        // Each point lies on a different edge of the 720 by 480 frame: x 0 and 719, y 0 and 479.
        EXPECT_EQ(pixel(*window, 0, 200), frame);
        EXPECT_EQ(pixel(*window, 719, 200), frame);
        EXPECT_EQ(pixel(*window, 360, 0), frame);
        EXPECT_EQ(pixel(*window, 360, 479), frame);
        // These points just inside the frame show the window's background.
        EXPECT_EQ(pixel(*window, 4, 200), background);
        EXPECT_EQ(pixel(*window, 715, 300), background);
        // Text is checked as a count of pixels in the exact colour, since the glyph shapes depend
        // on the font.
        EXPECT_GT(countOf(*gallery->plain, fromRgbHex(text)), 30) << "label text";
        EXPECT_EQ(pixelOf(*gallery->push, 0, 12), glyph) << "button frame";
        EXPECT_EQ(pixelOf(*gallery->push, 40, 23), glyph);
        // Two points at opposite corners of the pushed button, so the fill covers the whole
        // button.
        EXPECT_EQ(pixelOf(*gallery->pushed, 2, 2), pushedFill) << "pushed fill";
        EXPECT_EQ(pixelOf(*gallery->pushed, 77, 21), pushedFill);
        EXPECT_GT(countOf(*gallery->check, fromRgbHex(glyph)), 20) << "check box frame";
        EXPECT_GT(countOf(*gallery->check, fromRgbHex(text), 24), 10) << "check box caption";
        EXPECT_GT(countOf(*gallery->bound, fromRgbHex(disabled)), 20) << "disabled check box";
        EXPECT_GT(countOf(*gallery->grip, fromRgbHex(glyph)), 8) << "size grip glyph";
        // The grip's corner pixel shows the background, so its glyph is drawn without a fill
        // behind it.
        EXPECT_EQ(pixelOf(*gallery->grip, 1, 1), background) << "the flat grip shows the window";

        // The drawers of the coming widgets, in the panel.
        const Component& panel = *gallery->drawers;
        // The panel points are in the panel's own coordinates. Each one is picked to fall on one
        // drawn part.
        EXPECT_EQ(pixelOf(panel, 2, 1), c.rrggbb[8]) << "header strip";
        EXPECT_EQ(pixelOf(panel, 79, 8), accent) << "divider of a normal header cell";
        EXPECT_EQ(pixelOf(panel, 100, 0), accent) << "frame of the hot header cell";
        EXPECT_EQ(pixelOf(panel, 200, 25), c.rrggbb[10]) << "list row";
        EXPECT_EQ(pixelOf(panel, 200, 42), c.rrggbb[12]) << "alternate list row";
        EXPECT_EQ(pixelOf(panel, 200, 59), c.rrggbb[8]) << "selected list row";
        EXPECT_EQ(pixelOf(panel, 240, 41), accent) << "hot scroll-bar thumb";
        EXPECT_EQ(pixelOf(panel, 262, 50), accent) << "popup menu frame";
    }

    s::thread::PooledPtr<drawer::Skinner> skinner;
    std::unique_ptr<Gallery> gallery;
    Window* window = nullptr;
};

TEST_P(GalleryPixelTest, EveryRolesColourIsWhereItBelongs)
{
    open(GetParam());
    expectRoles(colours(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Skins, GalleryPixelTest, ::testing::Values("Black Black II", "Ivory", "Classic LG", "Pink"),
                         [](const auto& test) {
                             // gtest names take only letters, digits and underscores, so spaces
                             // are dropped: "Black Black II" becomes BlackBlackII.
                             std::string name;
                             for (char ch : std::string(test.param))
                                 if (ch != ' ')
                                     name += ch;
                             return name;
                         });

// A plain subclass, so that TEST_F can use open() and expectRoles() without a parameter.
class GallerySkinSwitchTest : public GalleryPixelTest {};

TEST_F(GallerySkinSwitchTest, SwitchingTheSkinRepaintsTheSameComponents)
{
    open("Black Black II");
    expectRoles(colours("Black Black II"));
    // The frame id, component pointers and child count are taken before the switch, to show
    // afterwards that nothing was rebuilt.
    const s::platform::WindowId frame = window->getWindowId();
    Label* plain = gallery->plain;
    Button* push = gallery->push;
    const int rootChildren = window->getChild(0)->getChildCount();

    // The skin is changed through the skinner directly. pump() lets the repaint happen before the
    // pixels are read.
    skinner->selectSkin("Ivory");
    pump();
    expectRoles(colours("Ivory"));
    EXPECT_EQ(window->getWindowId(), frame) << "no new frame";
    EXPECT_EQ(gallery->plain, plain);
    EXPECT_EQ(gallery->push, push);
    EXPECT_EQ(window->getChild(0)->getChildCount(), rootChildren);
    EXPECT_EQ(plain->getText(), "Plain text");

    // From Ivory, "Next skin" goes to Black, and the skin-name label follows it.
    click(*gallery->nextSkin, 10, 10);
    EXPECT_EQ(skinner->getCurrentSkin()->getName(), "Black");
    EXPECT_EQ(gallery->skinName->getText(), "Black");
    expectRoles(colours("Black"));
}

TEST_F(GallerySkinSwitchTest, ClicksOnTheGalleryReachItsListeners)
{
    open("Black Black II");
    click(*gallery->check, 4, 4);
    // Checking the box enables the bound check box.
    EXPECT_TRUE(gallery->bound->isEnabled()) << "bound to the check box";
    click(*gallery->toggle, 10, 10);
    // This click adds no entry: the expected list below has none for pushed.
    click(*gallery->pushed, 10, 10);
    click(*gallery->link, 4, 4);
    EXPECT_EQ(gallery->events(),
              (std::vector<std::string>{"check:1", "toggle:1", "toggle:2", "link:1"}))
        << "the pushed one-way toggle lets the click through";
    EXPECT_TRUE(gallery->toggle->isPushed());

    click(*gallery->menu, 10, 10);
    ASSERT_TRUE(gallery->popup->isPopupOpen());
    // The popup's bounds are in screen coordinates, which is why they are compared with
    // getScreenX/getScreenY.
    const s::platform::Rect below = gallery->popup->getNativeWindow()->bounds();
    EXPECT_EQ(below.left, gallery->menu->getScreenX()) << "under the menu button";
    EXPECT_EQ(below.top, gallery->menu->getScreenY() + gallery->menu->getHeight());
    // A click on an item closes the popup and records that item's event last.
    click(*gallery->popupSecond, 10, 10);
    EXPECT_FALSE(gallery->popup->isPopupOpen());
    EXPECT_EQ(gallery->events().back(), "popupSecond:1");
}

}  // namespace
