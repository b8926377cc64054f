#pragma once

#include "changelog/ChangeFilters.h"
#include "changelog/Exclusions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace s::history {

// Which recorded changes a reader asks for, in the console's terms: each selection means what it
// means for live changes (the kinds as the kind filter, the words as the filter box, the
// exclusions as --exclude, the roots as --watch).
struct HistoryQuery {
    enum class Order { OldestFirst, NewestFirst };

    // Milliseconds since 1970 UTC: since is included, until is not.
    std::optional<std::int64_t> since;
    std::optional<std::int64_t> until;
    // Only changes with a larger id.
    std::int64_t afterId = 0;
    // Only changes of paths in these folders (absolute, without a trailing '/'), if any.
    std::vector<std::string> roots;
    file::gui::dialogs::fileaccess::KindFlags kinds;
    // The filter box's text.
    std::string filter;
    file::gui::dialogs::fileaccess::ExclusionSet exclusions;
    // Only changes made by programs of these names (exactly), if any.
    std::vector<std::string> programs;
    // At most this many changes (a rename counts once); 0 for all.
    std::uint64_t limit = 0;
    Order order = Order::OldestFirst;
};

}  // namespace s::history
