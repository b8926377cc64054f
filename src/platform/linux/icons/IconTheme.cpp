/*
 * Resolves icon names to PNG file paths under the freedesktop icon theme layout. An
 * IconThemeSearch walks the chosen theme, then its Inherits parents depth first, then hicolor. It
 * parses each index.theme into a Theme once and lists each folder's PNG names once, and both
 * caches last as long as the search. Within a theme, a directory matching the size is preferred,
 * then the nearest one. Names and paths from settings or index files are checked before they join
 * a path.
 */
#include "platform/linux/icons/IconTheme.h"

#include "platform/Files.h"

#include <dirent.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <memory>

namespace s::platform::linux_impl {

namespace {

// Index files are small; anything larger is not a theme index.
constexpr std::size_t kMaxIndexBytes = std::size_t{1} << 20;
// Inherits chains deeper than this are broken themes.
constexpr std::size_t kMaxThemeDepth = 32;
constexpr int kMaxIconSize = 4096;

// Strips spaces, tabs and carriage returns at both ends, so CRLF index files parse like LF ones;
// blank text gives an empty view.
std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Splits a comma-separated index value, trimming items and dropping empty ones: "a, ,b," gives a
// and b.
std::vector<std::string> splitList(std::string_view text)
{
    std::vector<std::string> items;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view item = trim(text.substr(0, comma));
        if (!item.empty())
            items.emplace_back(item);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

// Only a whole decimal string within 0..kMaxIconSize is taken: "48" gives 48, while "48px", "-1",
// "5000" and the empty view of a missing key give fallback.
int readNumber(std::string_view text, int fallback)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > kMaxIconSize)
        return fallback;
    return value;
}

// A relative folder path of a theme: no absolute path, no "." or ".." component.
bool isSafeRelativePath(std::string_view path)
{
    if (path.empty() || path.front() == '/')
        return false;
    // Each slash-separated component must pass isSafeIconName, so "48x48/apps" passes while "a//b"
    // fails on its empty middle component.
    while (!path.empty()) {
        const auto slash = path.find('/');
        if (!isSafeIconName(path.substr(0, slash)))
            return false;
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return true;
}

// The key-value lines of an index.theme, section by section (the desktop-entry syntax).
struct IndexFile {
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections;

    // Lines before any section header and lines without '=' are skipped. unordered_map keeps
    // element addresses on rehash, so section stays valid as more sections are added; a repeated
    // header reopens the same map.
    explicit IndexFile(std::string_view text)
    {
        std::unordered_map<std::string, std::string>* section = nullptr;
        while (!text.empty()) {
            const auto newline = text.find('\n');
            const std::string_view line = trim(text.substr(0, newline));
            text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
            if (line.empty() || line.front() == '#')
                continue;
            if (line.front() == '[' && line.back() == ']') {
                section = &sections[std::string(line.substr(1, line.size() - 2))];
                continue;
            }
            const auto equals = line.find('=');
            if (section == nullptr || equals == std::string_view::npos)
                continue;
            // The first value of a repeated key counts.
            section->emplace(std::string(trim(line.substr(0, equals))), std::string(trim(line.substr(equals + 1))));
        }
    }

    std::string_view value(const std::string& sectionName, const std::string& key) const
    {
        const auto section = sections.find(sectionName);
        if (section == sections.end())
            return {};
        const auto found = section->second.find(key);
        return found == section->second.end() ? std::string_view() : std::string_view(found->second);
    }
};

// Missing or invalid keys take defaults: Size 0, Scale at least 1, MinSize and MaxSize equal to
// Size, and Threshold 2. Any Type but Fixed or Scalable leaves Threshold, so a section with
// Size=48 alone serves 46 to 50.
IconDirectory readDirectory(const IndexFile& index, const std::string& path)
{
    IconDirectory directory;
    directory.path = path;
    directory.size = readNumber(index.value(path, "Size"), 0);
    directory.scale = std::max(1, readNumber(index.value(path, "Scale"), 1));
    directory.minSize = readNumber(index.value(path, "MinSize"), directory.size);
    directory.maxSize = readNumber(index.value(path, "MaxSize"), directory.size);
    directory.threshold = readNumber(index.value(path, "Threshold"), 2);
    const std::string_view type = index.value(path, "Type");
    if (type == "Fixed")
        directory.type = IconDirectory::Type::Fixed;
    else if (type == "Scalable")
        directory.type = IconDirectory::Type::Scalable;
    return directory;
}

}  // namespace

bool isSafeIconName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool directoryMatchesSize(const IconDirectory& directory, int size, int scale)
{
    // The scale must match exactly, and size is then compared in the directory's own unscaled
    // units; a Threshold directory of size 48 matches 46 through 50.
    if (directory.scale != scale)
        return false;
    switch (directory.type) {
    case IconDirectory::Type::Fixed:
        return directory.size == size;
    case IconDirectory::Type::Scalable:
        return directory.minSize <= size && size <= directory.maxSize;
    case IconDirectory::Type::Threshold:
        return directory.size - directory.threshold <= size && size <= directory.size + directory.threshold;
    }
    return false;
}

// Compares in device pixels, scaling both sides: 32 at scale 1 against a Fixed 48 directory of
// scale 2 gives 96 - 32 = 64, and against Scalable 16..256 at scale 1 it gives 0.
int directorySizeDistance(const IconDirectory& directory, int size, int scale)
{
    const int wanted = size * scale;
    int low = directory.size;
    int high = directory.size;
    if (directory.type == IconDirectory::Type::Scalable) {
        low = directory.minSize;
        high = directory.maxSize;
    } else if (directory.type == IconDirectory::Type::Threshold) {
        low = directory.size - directory.threshold;
        high = directory.size + directory.threshold;
    }
    // The distance is measured from the range the directory serves (for threshold directories
    // the size less and plus the threshold).
    if (wanted < low * directory.scale)
        return low * directory.scale - wanted;
    if (wanted > high * directory.scale)
        return wanted - high * directory.scale;
    return 0;
}

IconThemeSearch::IconThemeSearch(std::vector<std::string> baseDirs, std::string themeName)
    : m_baseDirs(std::move(baseDirs)), m_themeName(std::move(themeName))
{
}

const IconThemeSearch::Theme& IconThemeSearch::theme(const std::string& name)
{
    const auto known = m_themes.find(name);
    if (known != m_themes.end())
        return known->second;
    // The entry is created before reading, so a theme without a readable index is cached as not
    // existing. References handed out stay valid as other themes are inserted.
    Theme& theme = m_themes[name];
    if (!isSafeIconName(name))
        return theme;
    // The first index.theme found along the base directories describes the theme.
    for (const std::string& base : m_baseDirs) {
        std::string text;
        if (!readFile(base + "/" + name + "/index.theme", text, nullptr, kMaxIndexBytes).ok())
            continue;
        const IndexFile index(text);
        theme.exists = true;
        for (std::string& parent : splitList(index.value("Icon Theme", "Inherits"))) {
            if (isSafeIconName(parent))
                theme.parents.push_back(std::move(parent));
        }
        std::vector<std::string> paths = splitList(index.value("Icon Theme", "Directories"));
        for (std::string& path : splitList(index.value("Icon Theme", "ScaledDirectories")))
            paths.push_back(std::move(path));
        for (const std::string& path : paths) {
            if (isSafeRelativePath(path))
                theme.directories.push_back(readDirectory(index, path));
        }
        // Only the first index found is parsed, but lookupIcon joins every base directory to these
        // paths, so a same-named theme folder in a later base still supplies files.
        break;
    }
    return theme;
}

// Each folder is listed once and kept, with a failed open kept as an empty set; only names ending
// exactly in ".png" after at least one character count.
const std::unordered_set<std::string>& IconThemeSearch::pngNames(const std::string& folder)
{
    const auto known = m_listings.find(folder);
    if (known != m_listings.end())
        return known->second;
    std::unordered_set<std::string>& names = m_listings[folder];
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view file = entry->d_name;
        if (file.size() > 4 && file.substr(file.size() - 4) == ".png")
            names.emplace(file.substr(0, file.size() - 4));
    }
    return names;
}

// Theme directories form the outer loop and base directories the inner one, so an earlier theme
// directory in any base beats a later one in the first base.
std::string IconThemeSearch::lookupIcon(const std::string& themeName, const Theme& theme, const std::string& name,
                                        int size, int scale)
{
    // First a directory made for the size, then the nearest one.
    for (const IconDirectory& directory : theme.directories) {
        if (!directoryMatchesSize(directory, size, scale))
            continue;
        for (const std::string& base : m_baseDirs) {
            const std::string folder = base + "/" + themeName + "/" + directory.path;
            if (pngNames(folder).count(name) != 0)
                return folder + "/" + name + ".png";
        }
    }
    // Only a strictly nearer find replaces the kept one, so ties go to the earlier directory: for
    // 24, with Fixed 16 and Fixed 32 both holding the name, 16 wins.
    std::string closest;
    int smallest = INT_MAX;
    for (const IconDirectory& directory : theme.directories) {
        const int distance = directorySizeDistance(directory, size, scale);
        if (distance >= smallest)
            continue;
        for (const std::string& base : m_baseDirs) {
            const std::string folder = base + "/" + themeName + "/" + directory.path;
            if (pngNames(folder).count(name) != 0) {
                closest = folder + "/" + name + ".png";
                smallest = distance;
                break;
            }
        }
    }
    return closest;
}

// visited is shared across the whole findBestIcon call, so a cycle in Inherits or a theme reached
// twice is entered once, and at most kMaxThemeDepth themes are entered in total.
std::string IconThemeSearch::findInTheme(std::span<const std::string> names, int size, int scale,
                                         const std::string& themeName, std::vector<std::string>& visited)
{
    if (visited.size() >= kMaxThemeDepth || std::find(visited.begin(), visited.end(), themeName) != visited.end())
        return {};
    visited.push_back(themeName);
    // This reference stays valid while the recursion below inserts parents into m_themes, since
    // unordered_map insertion does not move elements.
    const Theme& found = theme(themeName);
    if (!found.exists)
        return {};
    // All names are tried here before any parent, so a later name found in this theme beats an
    // earlier name found only in a parent.
    for (const std::string& name : names) {
        std::string path = lookupIcon(themeName, found, name, size, scale);
        if (!path.empty())
            return path;
    }
    for (const std::string& parent : found.parents) {
        std::string path = findInTheme(names, size, scale, parent, visited);
        if (!path.empty())
            return path;
    }
    return {};
}

std::string IconThemeSearch::findBestIcon(std::span<const std::string> names, int size, int scale)
{
    std::vector<std::string> safeNames;
    for (const std::string& name : names) {
        if (isSafeIconName(name))
            safeNames.push_back(name);
    }
    std::vector<std::string> visited;
    std::string path = findInTheme(safeNames, size, scale, m_themeName, visited);
    // hicolor gets its own pass only when the chain from the chosen theme did not reach it, and
    // the visited count carries over into that pass.
    if (path.empty() && std::find(visited.begin(), visited.end(), "hicolor") == visited.end())
        path = findInTheme(safeNames, size, scale, "hicolor", visited);
    if (!path.empty())
        return path;
    // Last, each name is looked for as name.png directly inside each base directory, such as
    // /usr/share/pixmaps, with names as the outer loop and bases as the inner one.
    for (const std::string& name : safeNames) {
        for (const std::string& base : m_baseDirs) {
            if (pngNames(base).count(name) != 0)
                return base + "/" + name + ".png";
        }
    }
    return {};
}

// Only absolute values are used: a HOME or XDG_DATA_HOME not starting with '/' is ignored, and
// without such a HOME neither ~/.icons nor the ~/.local/share/icons fallback is added.
std::vector<std::string> standardIconBaseDirs()
{
    std::vector<std::string> dirs;
    const char* home = std::getenv("HOME");
    const bool hasHome = home != nullptr && home[0] == '/';
    if (hasHome)
        dirs.push_back(std::string(home) + "/.icons");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        dirs.push_back(std::string(dataHome) + "/icons");
    else if (hasHome)
        dirs.push_back(std::string(home) + "/.local/share/icons");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string_view list = dataDirs != nullptr && dataDirs[0] != '\0' ? dataDirs : "/usr/local/share:/usr/share";
    std::string_view rest = list;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // Relative entries are not allowed by the base directory rules.
        if (!dir.empty() && dir.front() == '/')
            dirs.push_back(std::string(dir) + "/icons");
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    dirs.emplace_back("/usr/share/pixmaps");
    return dirs;
}

}  // namespace s::platform::linux_impl
