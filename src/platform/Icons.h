#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace s::platform {

// An icon's pixels: rows of 0xAARRGGBB with premultiplied alpha, top row first, no padding.
struct IconPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// What the desktop knows of a file's type from its name.
struct FileType {
    // The content type (a MIME type such as "text/plain"); empty when nothing could be guessed.
    std::string type;
    // The icon names of that type, most specific first.
    std::vector<std::string> iconNames;
};

enum class IconStatus {
    Loaded,
    // No icon of any of the names exists in the theme chain.
    NotFound,
    // An icon file was found but could not be read as an image.
    Unreadable,
};

struct IconResult {
    IconStatus status = IconStatus::NotFound;
    IconPixels icon;
};

// File-type icons of the desktop's icon theme. Its calls read files: make them on a worker
// thread, never while painting. One source is used by one thread at a time.
class IIconSource {
public:
    virtual ~IIconSource() = default;

    // The content type guessed from the name alone (the file need not exist) and its icon names.
    virtual FileType fileTypeOf(std::string_view fileName) = 0;
    // The first of names found in the theme chain, as a PNG scaled to size x size pixels.
    virtual IconResult loadIcon(std::span<const std::string> names, int size) = 0;
    // A PNG file given by its absolute path, scaled to size x size pixels.
    virtual IconResult loadIconFile(const std::string& path, int size) = 0;
    // The user's theme; its parents (Inherits) and then hicolor follow it.
    virtual void setThemeName(std::string themeName) = 0;
};

// The freedesktop icon theme of the given name over the standard base directories
// ($HOME/.icons, $XDG_DATA_HOME/icons, each of $XDG_DATA_DIRS followed by /icons, then
// /usr/share/pixmaps for unthemed icons), with types guessed from file names by the shared MIME
// database.
std::unique_ptr<IIconSource> makeDesktopIconSource(std::string themeName);

}  // namespace s::platform
