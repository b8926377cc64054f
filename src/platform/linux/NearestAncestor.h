#pragma once

#include <string>

namespace s::platform::linux_impl {

// Splits a path that does not lead to a directory into its nearest existing ancestor directory and
// the names below it (what is on the way and no directory may still be replaced by one). False,
// with errno, when the path is a directory (EEXIST), a folder on the way cannot be searched, or a
// name still to come is "." or ".." (EINVAL).
bool splitAtNearestAncestor(const std::string& path, std::string& ancestor, std::string& rest);

}  // namespace s::platform::linux_impl
