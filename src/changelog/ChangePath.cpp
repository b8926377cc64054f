/*
 * Builds a change's path in one heap block: the object is placement-constructed at the start and
 * the path's characters, then the extension's, are copied right after it, where chars() reads
 * them. destroy runs the destructor and hands the block back to the same global operator that gave
 * it.
 */
#include "changelog/ChangePath.h"

#include "changelog/PathParts.h"

#include <cstring>
#include <limits>
#include <new>

namespace s::file::gui::dialogs::fileaccess {

base::Ref<const ChangePath> ChangePath::make(std::string_view fullPath, const PathParts& parts,
                                             std::string_view extension)
{
    // Paths are limited far below 4 GiB by the kernel; longer texts are cut.
    constexpr std::size_t kLongest = std::numeric_limits<std::uint32_t>::max() / 2;
    // Cut to half the uint32 range, so each length fits its 32-bit field and the two sizes added
    // in the allocation cannot overflow.
    fullPath = fullPath.substr(0, kLongest);
    extension = extension.substr(0, kLongest);
    void* block = ::operator new(sizeof(ChangePath) + fullPath.size() + extension.size());
    auto* made = new (block) ChangePath();
    made->m_pathLength = static_cast<std::uint32_t>(fullPath.size());
    made->m_extensionLength = static_cast<std::uint32_t>(extension.size());
    // Checked without adding offset and length, which could wrap: for "/a/b.txt" (8), folder 2 and
    // name at 3 of length 5, 5 <= 8 - 3 passes; failing parts leave all three fields at zero.
    const bool fits = parts.folderLength <= fullPath.size() && parts.nameOffset <= fullPath.size() &&
                      parts.nameLength <= fullPath.size() - parts.nameOffset;
    if (fits) {
        made->m_folderLength = static_cast<std::uint32_t>(parts.folderLength);
        made->m_nameOffset = static_cast<std::uint32_t>(parts.nameOffset);
        made->m_nameLength = static_cast<std::uint32_t>(parts.nameLength);
    }
    char* chars = static_cast<char*>(block) + sizeof(ChangePath);
    if (!fullPath.empty())
        std::memcpy(chars, fullPath.data(), fullPath.size());
    if (!extension.empty())
        std::memcpy(chars + fullPath.size(), extension.data(), extension.size());
    return base::Ref<const ChangePath>::adopt(made);
}

void ChangePath::destroy(const ChangePath* path)
{
    path->~ChangePath();
    ::operator delete(const_cast<ChangePath*>(path));
}

}  // namespace s::file::gui::dialogs::fileaccess
