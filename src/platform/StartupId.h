#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace s::platform {

// The launcher's start-up id (DESKTOP_STARTUP_ID, from a desktop that shows start-up feedback),
// taken out of the environment, so that the programs this one starts later (a browser, the file
// manager) do not claim it; empty when there is none. Call before any thread is started.
std::string takeStartupId();

// The window system's time of the launch that a start-up id carries (its "_TIME<n>" ending); 0
// when it carries none.
std::uint32_t startupIdTime(std::string_view startupId);

}  // namespace s::platform
