#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace s::history {

// The ids of recently written texts (folders, names, processes), so that a text used again is
// referred to rather than kept again. An open-addressing table over one buffer of texts: a look-up
// costs a hash and a slot or two, never an allocation. Bounded: when it holds limit texts it
// forgets them all and starts again. A forgotten text that comes again is kept again under a new
// id, which costs its bytes, never an answer.
class IdCache {
public:
    explicit IdCache(std::size_t limit);

    // The id kept for text, or -1.
    std::int64_t find(std::string_view text);
    // Keeps text under id (a text not found just before).
    void add(std::string_view text, std::int64_t id);
    void clear();

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        // 0 for an empty slot.
        std::int64_t id = 0;
    };

    std::size_t slotOf(std::string_view text, std::uint64_t hash) const;

    std::size_t m_limit;
    std::size_t m_count = 0;
    std::vector<Slot> m_slots;
    std::string m_texts;
    // The slot asked for last: changes come in runs of one folder, one file.
    std::size_t m_last = 0;
};

}  // namespace s::history
