#pragma once

#include "changelog/ChangeFilters.h"
#include "lang/TextIds.h"

#include <array>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

// The kinds a user filters by, once, in the order of their check boxes: the flag each one sets,
// its caption (a text id of the language pack), the settings value it is kept under and its name
// on the command line (--kinds). Every list of kinds (check boxes, settings, --kinds) is made
// from this table, so they cannot fall out of step.
struct KindEntry {
    bool KindFlags::*flag;
    int captionId;
    std::string_view settingsKey;
    std::string_view consoleName;
};

inline constexpr std::array<KindEntry, 4> kKindTable{{
    {&KindFlags::created, lang::text::kChangeCreated, "Created", "created"},
    {&KindFlags::written, lang::text::kChangeWritten, "Written", "written"},
    {&KindFlags::renamed, lang::text::kChangeRenamed, "Renamed", "renamed"},
    {&KindFlags::deleted, lang::text::kChangeDeleted, "Deleted", "deleted"},
}};

}  // namespace s::file::gui::dialogs::fileaccess
