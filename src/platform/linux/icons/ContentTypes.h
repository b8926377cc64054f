#pragma once

#include "platform/Icons.h"

#include <string_view>

namespace s::platform::linux_impl {

// The content type of a file guessed from its name by the shared MIME database (through GIO),
// with the icon names GIO gives that type. Safe to call from any thread.
FileType guessFileType(std::string_view fileName);

}  // namespace s::platform::linux_impl
