#pragma once

#include <string_view>

namespace s::platform::linux_impl {

// Whether the helper may serve a watch of path: an absolute path of at most the protocol's
// length, without NUL bytes and without empty, "." or ".." components (so what is asked for is
// what is watched), naming an existing directory. Returns 0 or the system error code to answer
// with: kErrorBadPathName for a path of the wrong form or no directory, kErrorNameTooLong, or
// the code of a failed stat.
int checkWatchPath(std::string_view path);

}  // namespace s::platform::linux_impl
