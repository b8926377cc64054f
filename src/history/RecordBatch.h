#pragma once

#include "changelog/ChangeKind.h"
#include "platform/ChangeProcess.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {
class Change;
}

namespace s::history {

// Changes copied out of the log's records for the recorder's thread: their fields, and their
// paths' bytes in one text. Cleared and refilled, it keeps its memory, so that copying a cycle's
// changes allocates nothing once the batches have grown to a cycle's size.
class RecordBatch {
public:
    struct Entry {
        std::int64_t time = 0;
        // -1 when not known.
        std::int64_t size = -1;
        // Where the path lies in the text, and its folder (its first folderLength bytes) and name.
        std::uint32_t pathOffset = 0;
        std::uint32_t pathLength = 0;
        std::uint32_t folderLength = 0;
        std::uint32_t nameOffset = 0;
        std::uint32_t nameLength = 0;
        file::gui::dialogs::fileaccess::ChangeKind kind = file::gui::dialogs::fileaccess::ChangeKind::Created;
        bool isDirectory = false;
        // Shared with the log's records; null when no program is known.
        platform::ProcessRef process;
    };

    void append(const file::gui::dialogs::fileaccess::Change& change);
    // Appends a change of a path whose folder and name are given as parts of it (the folder a
    // prefix, the name a suffix; an empty folder when the path could not be split).
    void append(std::int64_t time, file::gui::dialogs::fileaccess::ChangeKind kind, bool isDirectory,
                std::int64_t size, std::string_view path, std::string_view folder, std::string_view name,
                platform::ProcessRef process);
    void clear();
    void swap(RecordBatch& other) noexcept;

    std::size_t size() const { return m_entries.size(); }
    // Changes as the history counts them: the two halves of a rename are one.
    std::uint64_t changeCount() const { return m_changes; }
    bool empty() const { return m_entries.empty(); }
    // What the batch holds in memory, roughly.
    std::size_t bytes() const { return m_text.size() + m_entries.size() * sizeof(Entry); }
    const std::vector<Entry>& entries() const { return m_entries; }

    std::string_view path(const Entry& entry) const { return {m_text.data() + entry.pathOffset, entry.pathLength}; }
    std::string_view folder(const Entry& entry) const { return path(entry).substr(0, entry.folderLength); }
    std::string_view name(const Entry& entry) const { return path(entry).substr(entry.nameOffset, entry.nameLength); }

private:
    std::vector<Entry> m_entries;
    std::string m_text;
    std::uint64_t m_changes = 0;
};

}  // namespace s::history
