#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {

// Files the program writes itself, whose changes are not listed: each stored setting rewrites
// the settings file (through a temporary file renamed over it), and listing those writes would
// fill the log with the program's own noise.
class OwnFiles {
public:
    // A file, with the temporary files a durable write of it makes.
    void add(std::string path);
    bool contains(std::string_view path) const;
    bool empty() const { return m_files.empty(); }

private:
    std::vector<std::string> m_files;
};

}  // namespace s::file::gui::dialogs::fileaccess
