#include "changelog/Change.h"

#include "changelog/ChangeTexts.h"

namespace s::file::gui::dialogs::fileaccess {

void Change::setPath(std::string_view fullPath, const PathParts& parts, std::string_view extension)
{
    m_path = ChangePath::make(fullPath, parts, extension);
}

std::string_view Change::getProcessName() const
{
    return m_process ? programText(*m_process) : std::string_view();
}

void Change::reset()
{
    // The row first: until it has left the list, the list's thread may still read it, and
    // nothing of the record may be gone before that.
    if (thread::IPoolable* row = m_row) {
        m_row = nullptr;
        row->recycle();
    }
    m_facts = platform::ChangeFacts();
    m_kind = ChangeKind::Created;
    m_path = base::Ref<const ChangePath>();
    m_process = platform::ProcessRef();
    m_shown = false;
    m_holders.store(1, std::memory_order_relaxed);
}

}  // namespace s::file::gui::dialogs::fileaccess
