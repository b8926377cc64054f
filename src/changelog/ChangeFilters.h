#pragma once

#include "changelog/ChangeKind.h"
#include "changelog/TextFilter.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace s::map {
class IMappedData;
}

namespace s::file::gui::dialogs::fileaccess {

class Change;

// Which kinds of change are shown. Renamed governs both halves of a rename.
struct KindFlags {
    bool created = true;
    bool deleted = true;
    bool written = true;
    bool renamed = true;

    bool governs(ChangeKind kind) const;
    bool operator==(const KindFlags&) const = default;
};

// Whether path lies in root: root is a prefix of path that ends on a component boundary.
bool isUnderRoot(std::string_view root, std::string_view path);

// The drive a path belongs to: the index of the longest root it lies under, or -1.
int owningDrive(const std::vector<std::string>& roots, std::string_view path);

// What the filter box matches of a change. The program's name is empty until the records keep
// it.
MatchSubject matchSubjectOf(const Change& change);

// A copy of the filters that the refresh cycle decides by.
struct FilterSnapshot {
    std::vector<char> driveEnabled;
    KindFlags kinds;
    TextFilter text;

    // Shown when its kind is on, the drive it belongs to is on and it matches the filter box.
    bool isVisible(const std::vector<std::string>& roots, const Change& change) const;
};

// The drive filter (one enabled flag per drive root, in the list's order), the kind filter and the
// filter box's text, with the marks that tell the refresh cycle that they changed. Changed on the user-interface
// thread and read by the refresh cycle, both under the view lock. The roots never change.
class ChangeFilters {
public:
    // Every drive starts enabled.
    explicit ChangeFilters(std::vector<std::string> roots, KindFlags kinds = {});

    const std::vector<std::string>& getRoots() const { return m_roots; }

    // The settings group the flags are kept in ("View" unless told; the main window's is
    // "MainWindow\View").
    void setSettingsPath(std::string path) { m_group = std::move(path); }

    // Reads every flag from the settings group: a drive's enabled flag (0 or 1, default 1) under
    // its whole root, the kind flags (default true) under "Created", "Deleted", "Written" and
    // "Renamed". Marks nothing: it is done before the refresh cycle starts.
    void load(map::IMappedData& settings);

    // A drive's check box was toggled: stores its flag (and the setting, when settings are
    // given) and marks the drive filter changed.
    void setDriveEnabled(std::size_t index, bool enabled, map::IMappedData* settings);
    // A kind check box was toggled: stores all four flags (and their settings) and marks the kind
    // filter changed.
    void setKindFlags(KindFlags flags, map::IMappedData* settings);
    // The filter box's text changed (it is not stored: a filter left on at the next start would
    // hide changes without the user knowing why). Marks the text changed when its rules did.
    void setText(std::string_view text);

    FilterSnapshot snapshot() const;
    // When the drive filter has changed since the last call: the drive flags now, and the mark is
    // reset.
    bool takeDriveChange(std::vector<char>& driveEnabled);
    bool takeKindChange(KindFlags& kinds);
    bool takeTextChange(TextFilter& text);
    bool hasChanges() const;

private:
    void storeKinds(const KindFlags& flags, map::IMappedData& settings) const;

    const std::vector<std::string> m_roots;
    std::string m_group = "View";
    // The view lock.
    mutable std::mutex m_lock;
    std::vector<char> m_driveEnabled;
    KindFlags m_kinds;
    TextFilter m_text;
    bool m_driveChanged = false;
    bool m_kindChanged = false;
    bool m_textChanged = false;
};

}  // namespace s::file::gui::dialogs::fileaccess
