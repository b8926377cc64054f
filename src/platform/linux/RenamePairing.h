#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace s::platform::linux_impl {

// The old names of renames whose new name has not come yet. inotify reports a rename as two
// events with one cookie; an old name whose partner has not come when its wait is over (and the
// kernel's queue has been read empty since) left the watched tree. The pairing only keeps and
// hands out old names; what they mean is the caller's.
class RenamePairing {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kPartnerWait{500};

    struct OldName {
        std::uint32_t cookie = 0;
        // The watch of the directory the name was in.
        int directory = -1;
        std::string name;
        bool isDirectory = false;
        Clock::time_point deadline;
        // A directory whose own watch reported its move while its old name waited: it has left
        // the tree, and the key of its node (cut off, keeping its watches in case it comes back)
        // is kept here until the wait is over. -1 otherwise.
        int leftNode = -1;
    };

    // An old name read at `now`.
    void add(std::uint32_t cookie, int directory, std::string_view name, bool isDirectory, Clock::time_point now);
    // Takes the old name with that cookie, if it waits.
    std::optional<OldName> takePartner(std::uint32_t cookie);
    // The old name of a directory that waits as `name` in `directory`, not yet known to have left.
    OldName* findDirectory(int directory, std::string_view name);
    // The old name whose node left the tree under that key.
    OldName* findLeftNode(int node);

    // Appends, oldest first, and takes out:
    // the old names whose wait is over at `now`;
    void takeExpired(Clock::time_point now, std::vector<OldName>& out);
    // the old names (not yet known to have left) waiting in `directory` under `name`, but the one
    // with exceptCookie (0: none);
    void takeNamed(int directory, std::string_view name, std::uint32_t exceptCookie, std::vector<OldName>& out);
    // the old names (not yet known to have left) waiting in a directory for which inside(directory);
    template <class Inside>
    void takeWhere(Inside&& inside, std::vector<OldName>& out)
    {
        takeIf([&](const OldName& old) { return old.leftNode < 0 && inside(old.directory); }, out);
    }
    // all of them.
    void takeAll(std::vector<OldName>& out);
    // Forgets the old name whose left node has that key (the node is gone).
    void forgetLeftNode(int node);

    bool empty() const { return m_waiting.empty(); }
    std::optional<Clock::time_point> nextDeadline() const;

private:
    template <class Predicate>
    void takeIf(Predicate&& predicate, std::vector<OldName>& out)
    {
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            if (predicate(*it)) {
                out.push_back(std::move(*it));
                it = m_waiting.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::vector<OldName> m_waiting;
};

}  // namespace s::platform::linux_impl
