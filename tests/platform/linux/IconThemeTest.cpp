/*
 * Tests the Linux icon lookup: theme search across base directories, how a theme directory matches
 * a requested size, reading and scaling PNG files, guessing content types from names, and the
 * desktop icon source built from the environment's data directories. ThemeFixture builds theme
 * folders in a temporary folder, drawing the PNGs with cairo, and runs IconThemeSearch over the
 * bases first, second and pixmaps, asking for size 16 at scale 1. Each test checks a table of
 * cases in a loop and tags every failure with a value that tells the cases apart.
 */
#include "platform/Icons.h"
#include "platform/linux/icons/ContentTypes.h"
#include "platform/linux/icons/IconTheme.h"
#include "platform/linux/icons/PngIcon.h"

#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace li = s::platform::linux_impl;
using s::testing::ScopedEnvironment;
using s::testing::TempFolder;

// Writes a square PNG of one opaque colour (0xRRGGBB).
void writePng(const std::string& path, int side, std::uint32_t rgb)
{
    // The parent folders are made first because the PNG cannot be written into a directory that
    // does not exist yet.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // RGB24 has no alpha channel, so the picture is opaque; the PngIcon test relies on this when
    // it expects a full top byte.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
    cairo_t* cr = cairo_create(surface);
    // Each byte of the colour becomes a channel from 0 to 1; for 0x112233 the channels are
    // 0x11/255, 0x22/255 and 0x33/255.
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_paint(cr);
    // Only the drawing context is released here; the surface must stay alive until it has been
    // written out.
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// Two base directories: "mine" (index in the first, icons in both) inherits "parent" (which
// inherits "mine" back); hicolor; and unthemed icons in a third.
struct ThemeFixture : ::testing::Test {
    // The three base paths below are absolute paths inside dir, filled in by SetUp.
    TempFolder dir;
    std::string first, second, pixmaps;

    void SetUp() override
    {
        first = dir.file("first");
        second = dir.file("second");
        pixmaps = dir.file("pixmaps");
        // Mine inherits parent, a theme installed nowhere, and a path-like name. Besides its three
        // real folders it lists two entries that point outside the theme folder. The scalable
        // folder covers sizes 8 to 512, so vector-only.svg would fit size 16, yet the cases expect
        // it never to be returned.
        dir.write("first/mine/index.theme",
                  "# a comment\n[Icon Theme]\nName=Mine\nInherits=parent, missing-theme,../first/mine\n"
                  "Directories=16x16/mimetypes,48x48/mimetypes,scalable/mimetypes,../../escape,/abs\n\n"
                  "[16x16/mimetypes]\nSize=16\nType=Fixed\n"
                  "[48x48/mimetypes]\nSize=48\nType=Fixed\n"
                  "[scalable/mimetypes]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        // text-plain also exists in parent, so finding this copy shows that mine is searched
        // before its parents.
        writePng(first + "/mine/16x16/mimetypes/text-plain.png", 16, 0x112233);
        // This icon exists only at 48, so a request for 16 must settle for the nearest size.
        writePng(first + "/mine/48x48/mimetypes/only-big.png", 48, 0x445566);
        dir.write("first/mine/scalable/mimetypes/vector-only.svg", "<svg/>");
        // This icon lives only in the second base's copy of mine: a theme's folders are searched
        // in every base, even though only the first index found is read.
        writePng(second + "/mine/16x16/mimetypes/second-base.png", 16, 0x000000);
        // The second base's own index of "mine" is never read: the first one found counts.
        dir.write("second/mine/index.theme", "[Icon Theme]\nInherits=nothing-at-all\nDirectories=x\n");
        // Parent inherits mine back, which closes a loop that the search must not follow forever.
        dir.write("second/parent/index.theme",
                  "[Icon Theme]\nInherits=mine\nDirectories=16x16/apps\n[16x16/apps]\nSize=16\n");
        writePng(second + "/parent/16x16/apps/parent-only.png", 16, 0x000000);
        writePng(second + "/parent/16x16/apps/text-plain.png", 16, 0x000000);
        dir.write("second/hicolor/index.theme", "[Icon Theme]\nDirectories=16x16/apps\n[16x16/apps]\nSize=16\n");
        writePng(second + "/hicolor/16x16/apps/hicolor-only.png", 16, 0x000000);
        // Pixmaps has no theme index, so the icon there can only be found by its bare name.
        writePng(pixmaps + "/unthemed.png", 32, 0x000000);
    }
    // The names are taken by value so that braced lists from the case tables bind directly. The
    // result is an absolute path, or empty when nothing is found.
    std::string find(const std::string& theme, std::vector<std::string> names)
    {
        // The order of the bases sets their priority: first, then second, then pixmaps.
        li::IconThemeSearch search({first, second, pixmaps}, theme);
        return search.findBestIcon(names, 16, 1);
    }
};

// Expected paths are relative to dir and made absolute with dir.file before comparing; an empty
// one means no icon is found.
TEST_F(ThemeFixture, FindsIconsInTheThemeChainInOrder)
{
    const struct {
        std::vector<std::string> names;
        std::string expected;
    } cases[] = {
        {{"text-plain"}, "first/mine/16x16/mimetypes/text-plain.png"},
        {{"only-big"}, "first/mine/48x48/mimetypes/only-big.png"},  // the nearest size
        {{"second-base"}, "second/mine/16x16/mimetypes/second-base.png"},
        {{"parent-only"}, "second/parent/16x16/apps/parent-only.png"},
        // Every name is tried in a theme before its parents are.
        {{"parent-only", "text-plain"}, "first/mine/16x16/mimetypes/text-plain.png"},
        {{"no-such", "parent-only"}, "second/parent/16x16/apps/parent-only.png"},
        {{"hicolor-only"}, "second/hicolor/16x16/apps/hicolor-only.png"},
        {{"unthemed"}, "pixmaps/unthemed.png"},
        {{"vector-only"}, ""},  // SVG is not read
        {{"../mine/16x16/mimetypes/text-plain"}, ""},
        {{"no-such"}, ""},
        {{}, ""},
    };
    // The number of names is the only tag attached to a failure, so cases with equally many names
    // look alike in the output.
    for (const auto& c : cases)
        EXPECT_EQ(find("mine", c.names), c.expected.empty() ? "" : dir.file(c.expected)) << c.names.size();
}

// A theme that is not installed, one that leads out of a base with "..", an empty name and "." all
// behave alike. Only hicolor is searched: parent-only is not found, so neither mine nor parent was
// used.
TEST_F(ThemeFixture, UnknownOrUnsafeThemesFallBackToHicolor)
{
    for (const char* theme : {"not-installed", "../second/parent", "", "."}) {
        EXPECT_EQ(find(theme, {"hicolor-only"}), dir.file("second/hicolor/16x16/apps/hicolor-only.png")) << theme;
        EXPECT_EQ(find(theme, {"parent-only"}), "") << theme;
    }
    // The parent's own chain leads back to mine (a loop), which the search walks once.
    EXPECT_EQ(find("parent", {"text-plain"}), dir.file("second/parent/16x16/apps/text-plain.png"));
    // only-big is not in parent, so it is found by following parent's Inherits into mine. That
    // mine leads back to parent does not stop the search.
    EXPECT_EQ(find("parent", {"only-big"}), dir.file("first/mine/48x48/mimetypes/only-big.png"));
}

// Worked distances for a request of 16 at scale 1. Fixed 22 gives 22-16=6. Fixed 16 at scale 2
// gives 32-16=16. Scalable with minimum 32 gives 32-16=16. Threshold 18±2 covers 16. Threshold 24
// gives (24-2)-16=6. Threshold 8 gives 16-(8+2)=6.
TEST(IconDirectories, SizesAndDistances)
{
    using T = li::IconDirectory::Type;
    // The lambda sets every field explicitly, so each case row states the whole directory.
    const auto make = [](T type, int size, int minSize, int maxSize, int threshold, int scale) {
        li::IconDirectory d;
        d.type = type;
        d.size = size;
        d.minSize = minSize;
        d.maxSize = maxSize;
        d.threshold = threshold;
        d.scale = scale;
        return d;
    };
    const struct {
        li::IconDirectory directory;
        int size;
        int scale;
        bool matches;
        int distance;
    } cases[] = {
        {make(T::Fixed, 16, 16, 16, 2, 1), 16, 1, true, 0},
        {make(T::Fixed, 22, 22, 22, 2, 1), 16, 1, false, 6},
        {make(T::Fixed, 16, 16, 16, 2, 2), 16, 1, false, 16},  // 16@2 is 32 pixels
        {make(T::Scalable, 16, 8, 512, 2, 1), 16, 1, true, 0},
        {make(T::Scalable, 64, 32, 512, 2, 1), 16, 1, false, 16},
        {make(T::Threshold, 18, 18, 18, 2, 1), 16, 1, true, 0},
        {make(T::Threshold, 24, 24, 24, 2, 1), 16, 1, false, 6},
        {make(T::Threshold, 8, 8, 8, 2, 1), 16, 1, false, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(li::directoryMatchesSize(c.directory, c.size, c.scale), c.matches) << c.directory.size;
        EXPECT_EQ(li::directorySizeDistance(c.directory, c.size, c.scale), c.distance) << c.directory.size;
    }
}

TEST(PngIcon, ReadsAndScalesAndRefusesWhatIsNoIcon)
{
    TempFolder dir;
    writePng(dir.file("big.png"), 48, 0xFF0000);
    // The 48-pixel picture is asked for at 16, so it comes back scaled down.
    const s::platform::IconResult big = li::readPngIcon(dir.file("big.png"), 16);
    ASSERT_EQ(big.status, s::platform::IconStatus::Loaded);
    EXPECT_EQ(big.icon.width, 16);
    // 16×16 gives 256 pixels.
    ASSERT_EQ(big.icon.pixels.size(), 256u);
    // The centre pixel, row 8 and column 8, is at index 8*16+8=136. Its top byte is full alpha,
    // followed by the colour 0xFF0000.
    EXPECT_EQ(big.icon.pixels[8 * 16 + 8], 0xFFFF0000u);

    dir.write("text.png", "not a picture at all, but long enough to look at");
    // The signature and an IHDR chunk of the given size, and nothing after it.
    const auto header = [](std::uint32_t width, std::uint32_t height) {
        // The 8-byte PNG signature, then a chunk length of 13 and "IHDR". The length 16 is given
        // explicitly because the bytes contain NULs.
        std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
        for (const std::uint32_t side : {width, height}) {
            // Width, then height, each written big-endian with the high byte first.
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(static_cast<char>((side >> shift) & 0xFF));
        }
        // Five more bytes complete IHDR's 13 data bytes: 8 width and height bytes plus 5 here. No
        // CRC or image data follows.
        return bytes + std::string("\x08\x06\0\0\0", 5);
    };
    // A header claiming 100000 x 100000 pixels is refused before anything is decoded.
    dir.write("huge.png", header(100000, 100000));
    // Only the signature is kept, the first 8 bytes.
    dir.write("short.png", header(16, 16).substr(0, 8));
    // The whole header is written, but the chunk stops before its CRC.
    dir.write("cut.png", header(16, 16));
    // missing.png is never written, so it covers a file that does not exist.
    for (const char* name : {"text.png", "huge.png", "short.png", "cut.png", "missing.png"})
        EXPECT_EQ(li::readPngIcon(dir.file(name), 16).status, s::platform::IconStatus::Unreadable) << name;
    // A requested size of 0 is refused even for a picture that reads fine.
    EXPECT_EQ(li::readPngIcon(dir.file("big.png"), 0).status, s::platform::IconStatus::Unreadable);
}

TEST(ContentTypes, GuessedFromTheNameAlone)
{
    const s::platform::FileType text = li::guessFileType("notes.txt");
    EXPECT_EQ(text.type, "text/plain");
    // The icon names may hold several entries; the test only requires that the generic text icon
    // is among them.
    EXPECT_NE(std::find(text.iconNames.begin(), text.iconNames.end(), "text-x-generic"), text.iconNames.end());
    // An upper-case extension still maps to its type.
    EXPECT_EQ(li::guessFileType("PHOTO.PNG").type, "image/png");
    // A name with no extension is matched as a whole.
    EXPECT_EQ(li::guessFileType("Makefile").type, "text/x-makefile");
    // Odd names are typed like any other, and a NUL byte cannot be passed on.
    EXPECT_EQ(li::guessFileType("\xFF\xFE.txt").type, "text/plain");
    EXPECT_EQ(li::guessFileType("line\nbreak.txt").type, "text/plain");
    // The explicit length of 7 keeps the embedded NUL in the string, and such a name yields no
    // type.
    EXPECT_TRUE(li::guessFileType(std::string("a\0b.txt", 7)).type.empty());
    EXPECT_TRUE(li::guessFileType("").type.empty());
}

TEST_F(ThemeFixture, TheDesktopSourceUsesTheStandardDirectories)
{
    ScopedEnvironment environment({"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"});
    ScopedEnvironment::set("HOME", dir.string().c_str());
    ScopedEnvironment::set("XDG_DATA_HOME", (dir.string() + "/data-home").c_str());
    // Seen from these directories, "mine" is the second base's index (one folder, "x").
    dir.write("data-home/icons/mine/x/home-only.png", "");
    // The data directories' icons/ folders: our fixture's "second" base is "share/icons".
    std::filesystem::create_directories(dir.path() / "share");
    // The second base moves under share/icons so that XDG_DATA_DIRS reaches it; from now on the
    // fixture's second path points at nothing.
    std::filesystem::rename(second, dir.file("share/icons"));
    // The relative entry is left out of the expected bases below.
    ScopedEnvironment::set("XDG_DATA_DIRS", ("relative/ignored:" + dir.string() + "/share").c_str());

    const auto bases = li::standardIconBaseDirs();
    // The expected order is ~/.icons, then XDG_DATA_HOME/icons, then each absolute data
    // directory's icons folder, then /usr/share/pixmaps.
    EXPECT_EQ(bases, (std::vector<std::string>{dir.file(".icons"), dir.file("data-home/icons"),
                                               dir.file("share/icons"), "/usr/share/pixmaps"}));

    // (Types are not guessed here: the MIME database is read from the data directories once.)
    auto source = s::platform::makeDesktopIconSource("parent");
    const std::vector<std::string> textNames = {"text-x-generic"};
    // No base set up here holds text-x-generic, so the source reports NotFound.
    EXPECT_EQ(source->loadIcon(textNames, 16).status, s::platform::IconStatus::NotFound);
    const std::vector<std::string> names = {"parent-only"};
    // parent-only is in share/icons/parent, the moved second base.
    EXPECT_EQ(source->loadIcon(names, 16).status, s::platform::IconStatus::Loaded);
    // An empty file where an icon should be: found, but unreadable.
    source->setThemeName("mine");
    const std::vector<std::string> homeOnly = {"home-only"};
    // Under mine, data-home/icons/mine/x holds the empty home-only.png, which is found and then
    // fails to read.
    EXPECT_EQ(source->loadIcon(homeOnly, 16).status, s::platform::IconStatus::Unreadable);
    // A bare relative file name is not looked up and gives NotFound.
    EXPECT_EQ(source->loadIconFile("relative.png", 16).status, s::platform::IconStatus::NotFound);
}

}  // namespace
