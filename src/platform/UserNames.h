#pragma once

#include <cstdint>
#include <string>

namespace s::platform {

// The name of the account with that user number; the number itself when it has none.
std::string userNameOf(std::uint32_t uid);

}  // namespace s::platform
