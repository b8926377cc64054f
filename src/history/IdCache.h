#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace s::history {

// The ids of recently written texts (folders, names, processes), so that a text used again is
// referred to rather than kept again. Bounded: when the newer half is full it becomes the older
// half and the oldest half is forgotten; a text found in the older half moves to the newer one.
// A forgotten text that comes again is kept again under a new id, which costs its bytes, never
// an answer.
class IdCache {
public:
    explicit IdCache(std::size_t halfLimit) : m_halfLimit(halfLimit) {}

    // The id kept for text, or -1.
    std::int64_t find(std::string_view text);
    void add(std::string_view text, std::int64_t id);
    void clear();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    using Map = std::unordered_map<std::string, std::int64_t, Hash, std::equal_to<>>;

    std::size_t m_halfLimit;
    Map m_newer;
    Map m_older;
};

}  // namespace s::history
