#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace s::platform::linux_impl {

// One icon directory of a theme as its index.theme describes it.
struct IconDirectory {
    enum class Type { Fixed, Scalable, Threshold };

    // Relative to the theme's folder in each base directory.
    std::string path;
    Type type = Type::Threshold;
    int size = 0;
    int scale = 1;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;
};

// Whether the directory's icons are made for size at scale.
bool directoryMatchesSize(const IconDirectory& directory, int size, int scale);
// How far the directory's sizes lie from size at scale, in pixels; 0 when it matches.
int directorySizeDistance(const IconDirectory& directory, int size, int scale);

// Finds icon files by the freedesktop icon theme rules: the given theme, then its parents
// (Inherits, depth first), then hicolor, then unthemed icons in the base directories. Only PNG
// files count: SVG-only icons are not found. Theme indexes and folder listings are read once, on
// first need.
class IconThemeSearch {
public:
    IconThemeSearch(std::vector<std::string> baseDirs, std::string themeName);

    // The path of the best file for the first of names that a theme has, all names being tried
    // in each theme before its parents; empty when none is found.
    std::string findBestIcon(std::span<const std::string> names, int size, int scale);

private:
    struct Theme {
        bool exists = false;
        std::vector<std::string> parents;
        std::vector<IconDirectory> directories;
    };

    const Theme& theme(const std::string& name);
    std::string findInTheme(std::span<const std::string> names, int size, int scale, const std::string& themeName,
                            std::vector<std::string>& visited);
    std::string lookupIcon(const std::string& themeName, const Theme& theme, const std::string& name, int size,
                           int scale);
    // The names (without ".png") of the PNG files in a folder.
    const std::unordered_set<std::string>& pngNames(const std::string& folder);

    std::vector<std::string> m_baseDirs;
    std::string m_themeName;
    std::unordered_map<std::string, Theme> m_themes;
    std::unordered_map<std::string, std::unordered_set<std::string>> m_listings;
};

// The base directories in lookup order: $HOME/.icons, $XDG_DATA_HOME/icons, each of
// $XDG_DATA_DIRS followed by /icons, and /usr/share/pixmaps.
std::vector<std::string> standardIconBaseDirs();

// Whether a theme or icon name can be used as one folder or file name (no '/', not "." or "..",
// no control characters); names come from other processes' settings and from theme files.
bool isSafeIconName(std::string_view name);

}  // namespace s::platform::linux_impl
