#pragma once

#include <string>
#include <string_view>

namespace s::platform {

// The user's home folder: $HOME when it is an absolute path, else the password database's;
// empty when there is none.
std::string homeFolder();

// The user's documents folder, as the desktop's user folders name it (XDG_DOCUMENTS_DIR in the
// configuration folder's "user-dirs.dirs"), else the home folder; empty without a home folder.
std::string documentsFolder();
// The documents folder as that file's text gives it for that home folder; empty when the file
// names none (or names it in a form the desktop does not accept).
std::string documentsFolderIn(std::string_view userDirs, const std::string& home);

}  // namespace s::platform
