/*
 * Keeps the old names of renames in a vector in the order they were added, each searched for by a
 * linear scan. add gives each one a deadline kPartnerWait after the time it was read; takePartner
 * removes the one a new name pairs with, and the take functions move those that match into the
 * caller's vector in their waiting order. findDirectory and findLeftNode hand out pointers into
 * the vector, which hold only until the next add or removal. nextDeadline gives the earliest
 * deadline, when the caller must next look for expired names.
 */
#include "platform/linux/RenamePairing.h"

#include <algorithm>

namespace s::platform::linux_impl {

void RenamePairing::add(std::uint32_t cookie, int directory, std::string_view name, bool isDirectory,
                        Clock::time_point now)
{
    // E.g. a name read at now waits until now + 500 ms; leftNode starts at -1, not yet known to
    // have left.
    m_waiting.push_back(OldName{cookie, directory, std::string(name), isDirectory, now + kPartnerWait, -1});
}

std::optional<RenamePairing::OldName> RenamePairing::takePartner(std::uint32_t cookie)
{
    // The first match is the oldest, so when two old names share a cookie the earlier one pairs
    // first.
    const auto found =
        std::find_if(m_waiting.begin(), m_waiting.end(), [cookie](const OldName& old) { return old.cookie == cookie; });
    if (found == m_waiting.end())
        return std::nullopt;
    OldName old = std::move(*found);
    m_waiting.erase(found);
    return old;
}

RenamePairing::OldName* RenamePairing::findDirectory(int directory, std::string_view name)
{
    const auto found = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const OldName& old) {
        // Only directories not yet known to have left match; one already cut off is found by its
        // node instead.
        return old.leftNode < 0 && old.isDirectory && old.directory == directory && old.name == name;
    });
    return found == m_waiting.end() ? nullptr : &*found;
}

RenamePairing::OldName* RenamePairing::findLeftNode(int node)
{
    const auto found =
        std::find_if(m_waiting.begin(), m_waiting.end(), [node](const OldName& old) { return old.leftNode == node; });
    return found == m_waiting.end() ? nullptr : &*found;
}

void RenamePairing::takeExpired(Clock::time_point now, std::vector<OldName>& out)
{
    // A deadline equal to now counts as over.
    takeIf([now](const OldName& old) { return old.deadline <= now; }, out);
}

void RenamePairing::takeNamed(int directory, std::string_view name, std::uint32_t exceptCookie,
                              std::vector<OldName>& out)
{
    takeIf(
        [&](const OldName& old) {
            return old.leftNode < 0 && old.directory == directory && old.name == name &&
                   (exceptCookie == 0 || old.cookie != exceptCookie);
        },
        out);
}

void RenamePairing::takeAll(std::vector<OldName>& out)
{
    takeIf([](const OldName&) { return true; }, out);
}

void RenamePairing::forgetLeftNode(int node)
{
    // remove_if keeps the waiting order of the old names that stay.
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [node](const OldName& old) { return old.leftNode == node; }),
                    m_waiting.end());
}

std::optional<RenamePairing::Clock::time_point> RenamePairing::nextDeadline() const
{
    if (m_waiting.empty())
        return std::nullopt;
    // A scan of every waiting name, since the vector is kept in order of adding, not of deadline.
    return std::min_element(m_waiting.begin(), m_waiting.end(),
                            [](const OldName& a, const OldName& b) { return a.deadline < b.deadline; })
        ->deadline;
}

}  // namespace s::platform::linux_impl
