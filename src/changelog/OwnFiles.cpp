/*
 * Keeps a list of paths and matches a path against each stored one, exactly or as one of its write
 * temporaries; empty paths are never stored.
 */
#include "changelog/OwnFiles.h"

#include "platform/Files.h"

namespace s::file::gui::dialogs::fileaccess {

void OwnFiles::add(std::string path)
{
    if (!path.empty())
        m_files.push_back(std::move(path));
}

bool OwnFiles::contains(std::string_view path) const
{
    for (const std::string& file : m_files) {
        if (path == file || platform::isWriteTemporaryOf(path, file))
            return true;
    }
    return false;
}

}  // namespace s::file::gui::dialogs::fileaccess
