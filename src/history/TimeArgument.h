#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace s::history {

// Reads a moment as --since and --until give it, into milliseconds since 1970 UTC:
//   2026-12-13, 2026-12-13T22:20, 2026-12-13T22:20:42, 2026-12-13T22:20:42.123 (ISO 8601; a
//     space may stand for the T), in local time, or in UTC with Z, or at an offset (+01:00, -0530)
//   90s, 30m, 2h, 3d, 1w            that long before now
//   now, today, yesterday           now, and the start of today and of yesterday, local time
// nowMs is the present moment. False with the reason in error for anything else, a date that does
// not exist (2026-02-30) or a span too large to count back.
bool parseTimeArgument(std::string_view text, std::int64_t nowMs, std::int64_t& out, std::string& error);

}  // namespace s::history
