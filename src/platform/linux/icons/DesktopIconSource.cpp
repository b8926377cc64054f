/*
 * Builds the Linux desktop icon source from three parts: GIO content types, an IconThemeSearch
 * over the standard base directories that turns icon names into a PNG path, and readPngIcon, which
 * decodes and scales that file. makeDesktopIconSource hands the result out as an IIconSource.
 */
#include "platform/Icons.h"
#include "platform/linux/icons/ContentTypes.h"
#include "platform/linux/icons/IconTheme.h"
#include "platform/linux/icons/PngIcon.h"

#include <optional>

namespace s::platform {

namespace {

class DesktopIconSource final : public IIconSource {
public:
    explicit DesktopIconSource(std::string themeName) : m_baseDirs(linux_impl::standardIconBaseDirs())
    {
        setThemeName(std::move(themeName));
    }

    FileType fileTypeOf(std::string_view fileName) override { return linux_impl::guessFileType(fileName); }

    IconResult loadIcon(std::span<const std::string> names, int size) override
    {
        // Scale 1 is always asked for; an empty path, meaning no theme had any of the names, gives
        // a default IconResult.
        const std::string path = m_search->findBestIcon(names, size, 1);
        if (path.empty())
            return {};
        return linux_impl::readPngIcon(path, size);
    }

    IconResult loadIconFile(const std::string& path, int size) override
    {
        // Only absolute paths are read, so the working directory never matters.
        if (path.empty() || path.front() != '/')
            return {};
        return linux_impl::readPngIcon(path, size);
    }

    void setThemeName(std::string themeName) override
    {
        // The search keeps the folder listings of one theme chain; a new theme starts afresh, so
        // icons installed meanwhile are found too.
        m_search.emplace(m_baseDirs, std::move(themeName));
    }

private:
    std::vector<std::string> m_baseDirs;
    std::optional<linux_impl::IconThemeSearch> m_search;
};

}  // namespace

std::unique_ptr<IIconSource> makeDesktopIconSource(std::string themeName)
{
    return std::make_unique<DesktopIconSource>(std::move(themeName));
}

}  // namespace s::platform
