#pragma once

#include "changelog/Change.h"
#include "changelog/MakeChange.h"
#include "foundation/IPoolable.h"
#include "platform/ChangeProcess.h"

#include <cstdint>
#include <string>
#include <vector>

namespace s::testing {

namespace fa = file::gui::dialogs::fileaccess;

inline platform::ProcessRef makeProcess(int pid, std::string name, std::string exe, std::string user)
{
    auto* info = new platform::ProcessInfo();
    info->state = platform::ProcessState::Known;
    info->pid = pid;
    info->name = std::move(name);
    info->exe = std::move(exe);
    info->user = std::move(user);
    return platform::ProcessRef::adopt(info);
}

// Log records as the change session hands them out, owned by the list.
class ChangeList {
public:
    fa::Change& add(std::int64_t time, fa::ChangeKind kind, const std::string& path, platform::ProcessRef process = {},
                    std::int64_t size = -1, bool directory = false)
    {
        thread::PooledPtr<fa::Change> change(thread::take<fa::Change>());
        change->setTime(time);
        change->setKind(kind);
        fa::setSplitPath(*change, path);
        change->setSize(size);
        change->setDirectory(directory);
        change->setProcess(std::move(process));
        m_changes.push_back(std::move(change));
        m_pointers.push_back(m_changes.back().get());
        return *m_changes.back();
    }
    // A rename's two halves, one after the other.
    void rename(std::int64_t time, const std::string& from, const std::string& to, platform::ProcessRef process = {})
    {
        add(time, fa::ChangeKind::RenamedFrom, from, process);
        add(time, fa::ChangeKind::RenamedTo, to, process, 0);
    }
    const std::vector<fa::Change*>& all() const { return m_pointers; }
    void clear()
    {
        m_changes.clear();
        m_pointers.clear();
    }

private:
    std::vector<thread::PooledPtr<fa::Change>> m_changes;
    std::vector<fa::Change*> m_pointers;
};

}  // namespace s::testing
