#pragma once

#include "platform/ChangeProcess.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace s::monitor {

using platform::ProcessRef;

// One shared record per process the change records name, so that the changes of one program
// hold one pointer each, not copies of its name and path. Bounded: the oldest are forgotten (the
// changes that hold them keep them). User numbers are turned into names once each.
class ProcessInterner {
public:
    static constexpr std::size_t kCapacity = 4096;

    // The record for a process record's payload; null for an unsound payload or no process.
    ProcessRef intern(std::string_view payload);

private:
    const std::string& userName(std::uint32_t uid);

    std::unordered_map<std::string, ProcessRef> m_processes;
    std::deque<std::string> m_order;
    std::unordered_map<std::uint32_t, std::string> m_users;
    // The last one asked for: a run of changes of one program asks for it again and again.
    std::string m_lastPayload;
    ProcessRef m_last;
};

}  // namespace s::monitor
