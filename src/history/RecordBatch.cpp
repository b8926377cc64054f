#include "history/RecordBatch.h"

#include "changelog/Change.h"

#include <utility>

namespace s::history {

namespace {

// Room kept for this many entries after a clear.
constexpr std::size_t kKeptEntries = 16384;

}  // namespace

void RecordBatch::append(const file::gui::dialogs::fileaccess::Change& change)
{
    append(change.getTime(), change.getKind(), change.isDirectory(), change.getSize(), change.getFullPath(),
           change.getFolder(), change.getName(), change.getProcess());
}

void RecordBatch::append(std::int64_t time, file::gui::dialogs::fileaccess::ChangeKind kind, bool isDirectory,
                         std::int64_t size, std::string_view path, std::string_view folder, std::string_view name,
                         platform::ProcessRef process)
{
    Entry entry;
    entry.time = time;
    entry.size = size;
    entry.kind = kind;
    entry.isDirectory = isDirectory;
    entry.process = std::move(process);
    entry.pathOffset = static_cast<std::uint32_t>(m_text.size());
    entry.pathLength = static_cast<std::uint32_t>(path.size());
    // The parts as they lie in the path; a path that could not be split is its own name.
    const bool split = !name.empty() && name.data() >= path.data() &&
                       name.data() + name.size() == path.data() + path.size() && folder.data() == path.data() &&
                       folder.size() <= path.size();
    entry.folderLength = split ? static_cast<std::uint32_t>(folder.size()) : 0;
    entry.nameOffset = split ? static_cast<std::uint32_t>(name.data() - path.data()) : 0;
    entry.nameLength = split ? static_cast<std::uint32_t>(name.size()) : entry.pathLength;
    const bool secondHalf = kind == file::gui::dialogs::fileaccess::ChangeKind::RenamedTo && !m_entries.empty() &&
                            m_entries.back().kind == file::gui::dialogs::fileaccess::ChangeKind::RenamedFrom;
    m_changes += secondHalf ? 0 : 1;
    m_text.append(path);
    m_entries.push_back(std::move(entry));
}

void RecordBatch::clear()
{
    m_entries.clear();
    m_text.clear();
    m_changes = 0;
    // A burst leaves large buffers behind; they go once the changes are back to their usual pace.
    if (m_entries.capacity() > kKeptEntries) {
        m_entries.shrink_to_fit();
        m_text.shrink_to_fit();
    }
}

void RecordBatch::swap(RecordBatch& other) noexcept
{
    m_entries.swap(other.m_entries);
    m_text.swap(other.m_text);
    std::swap(m_changes, other.m_changes);
}

}  // namespace s::history
