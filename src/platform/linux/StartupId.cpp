/*
 * Takes the desktop startup id from the environment, so that processes started later do not get
 * it, and reads the time that ends such an id.
 */
#include "platform/StartupId.h"

#include <charconv>
#include <cstdlib>

namespace s::platform {

std::string takeStartupId()
{
    const char* id = std::getenv("DESKTOP_STARTUP_ID");
    std::string taken = id != nullptr ? id : "";
    ::unsetenv("DESKTOP_STARTUP_ID");
    return taken;
}

std::uint32_t startupIdTime(std::string_view startupId)
{
    constexpr std::string_view kMark = "_TIME";
    // The time is the digits after the last "_TIME", running to the end: "abc_TIME1234" gives
    // 1234; "abc_TIME12x", no digits, or a number too big for 32 bits gives 0.
    const std::size_t at = startupId.rfind(kMark);
    if (at == std::string_view::npos)
        return 0;
    const std::string_view digits = startupId.substr(at + kMark.size());
    std::uint32_t time = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    if (error != std::errc() || end != digits.data() + digits.size())
        return 0;
    return time;
}

}  // namespace s::platform
