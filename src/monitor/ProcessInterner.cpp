/*
 * Turns process-record payloads into shared ProcessInfo records, one per distinct payload, and
 * remembers the last one asked for. Both the process table and the user-name cache are bounded by
 * kCapacity: processes are forgotten oldest first, user names all at once.
 */
#include "monitor/ProcessInterner.h"

#include "platform/UserNames.h"

namespace s::monitor {

const std::string& ProcessInterner::userName(std::uint32_t uid)
{
    auto known = m_users.find(uid);
    if (known == m_users.end()) {
        // The user cache is emptied all at once when full, not aged entry by entry.
        if (m_users.size() >= kCapacity)
            m_users.clear();
        known = m_users.emplace(uid, platform::userNameOf(uid)).first;
    }
    return known->second;
}

ProcessRef ProcessInterner::intern(std::string_view payload)
{
    // Same payload bytes as the last call: the same record is returned without hashing.
    if (m_last && payload == m_lastPayload)
        return m_last;
    platform::ProcessView view;
    if (!platform::readProcessPayload(payload, view) || view.state == platform::ProcessState::None)
        return {};
    // Keyed by the whole payload, so the same pid with another name, executable or state gets its
    // own record.
    const std::string key(payload);
    auto found = m_processes.find(key);
    if (found == m_processes.end()) {
        auto* info = new platform::ProcessInfo();
        info->state = view.state;
        info->pid = view.pid;
        info->name.assign(view.name);
        info->exe.assign(view.exe);
        if (view.uid != platform::kUnknownUser)
            info->user = userName(view.uid);
        found = m_processes.emplace(key, ProcessRef::adopt(info)).first;
        m_order.push_back(key);
        // Evicts the oldest key; changes and m_last that still hold its ref keep the record alive.
        if (m_order.size() > kCapacity) {
            m_processes.erase(m_order.front());
            m_order.pop_front();
        }
    }
    m_lastPayload = key;
    m_last = found->second;
    return m_last;
}

}  // namespace s::monitor
