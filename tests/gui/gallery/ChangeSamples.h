#pragma once

#include "changelog/Change.h"
#include "changelog/KindCaptions.h"
#include "gui/list/Record.h"

#include <vector>

// Change records as the watch makes them, with their rows, for the gallery's list page and the
// list benchmark: a burst of consecutive stamps over a few folders and many kinds of files,
// directories among them. The first records have the names that are hard to show: control
// characters, bytes that are not UTF-8, a right-to-left name and a folder of 4000 bytes.
namespace s::gui::gallery {

class ChangeSamples {
public:
    explicit ChangeSamples(int count);
    // The records go back to their pool, and with them their rows (out of any list first).
    ~ChangeSamples();
    ChangeSamples(const ChangeSamples&) = delete;
    ChangeSamples& operator=(const ChangeSamples&) = delete;

    const std::vector<listbox2::Record*>& rows() const { return m_rows; }
    const std::vector<file::gui::dialogs::fileaccess::Change*>& changes() const { return m_changes; }

private:
    file::gui::dialogs::fileaccess::KindCaptions m_captions;
    std::vector<file::gui::dialogs::fileaccess::Change*> m_changes;
    std::vector<listbox2::Record*> m_rows;
};

}  // namespace s::gui::gallery
