#pragma once

#include "foundation/RefCounted.h"

#include <cstdint>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

struct PathParts;

// The full path of a change, where its folder and name lie in it, and its lower-cased extension,
// in one allocation (the characters follow the object). The record holds it, and the cells of
// the record's row share it: the row can stay in the list a little after the record has gone
// (on its way out), so the path is freed with its last holder, and is never copied per row.
class ChangePath final : public base::RefCounted<ChangePath> {
public:
    // Parts that do not lie within the path leave name and folder empty.
    static base::Ref<const ChangePath> make(std::string_view fullPath, const PathParts& parts,
                                            std::string_view extension);
    static void destroy(const ChangePath* path);

    std::string_view fullPath() const { return {chars(), m_pathLength}; }
    // The last component with its extension; empty when the path could not be split.
    std::string_view name() const { return fullPath().substr(m_nameOffset, m_nameLength); }
    // The containing folder without a trailing '/'; empty when the path could not be split.
    std::string_view folder() const { return fullPath().substr(0, m_folderLength); }
    // With its dot, lower-cased; empty when there is none.
    std::string_view extension() const { return {chars() + m_pathLength, m_extensionLength}; }

private:
    ChangePath() = default;
    ~ChangePath() = default;
    const char* chars() const { return reinterpret_cast<const char*>(this + 1); }

    std::uint32_t m_pathLength = 0;
    std::uint32_t m_extensionLength = 0;
    std::uint32_t m_folderLength = 0;
    std::uint32_t m_nameOffset = 0;
    std::uint32_t m_nameLength = 0;
};

}  // namespace s::file::gui::dialogs::fileaccess
