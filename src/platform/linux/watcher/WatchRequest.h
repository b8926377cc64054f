#pragma once

#include <string>
#include <string_view>

namespace s::platform::linux_impl {

// Opens the directory a watch request names, as the user that started the helper could reach it:
// every component is looked up with that user's own search permission (the capability that
// overrides it is set aside meanwhile), and none may be a symbolic link, so that what is asked for
// is what is watched. The path must be absolute, at most the protocol's length, without NUL bytes
// and without empty, "." or ".." components.
//
// Returns 0 with an O_PATH descriptor of the directory in `directory`, or the code to answer with:
// kErrorAccessDenied for anything the user cannot reach or that leads through a symbolic link,
// whatever is there; kErrorFileNotFound when the user could see that nothing is there;
// kErrorBadPathName for a path of the wrong form or what is no directory; kErrorNameTooLong.
// With missing given, a path whose rest the user could see is not there yet opens the deepest
// folder found, and missing holds the names below it.
int openWatchPath(std::string_view path, int& directory, std::string* missing = nullptr);

}  // namespace s::platform::linux_impl
