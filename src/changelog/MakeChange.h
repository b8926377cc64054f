#pragma once

#include "changelog/ChangeKind.h"
#include "platform/ChangeValue.h"
#include "platform/FileStatus.h"

#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

class Change;

// Sets the record's path, split into its parts and with its extension, as makeChange does. An
// unsplittable path is kept with empty parts, and the result is false.
bool setSplitPath(Change& change, std::string_view path);

// A record of kind for path (the change's path, or its new path for the renamed-to half), from
// the Change pool: the change's facts (its time stamp and tie, the entry's kind) and program,
// the path split into its parts (splitPath; an unsplittable path keeps empty parts) and, for
// kinds that name a file that is there now (created, written, renamed-to), marked as a directory
// when it is one. Written and renamed-to records of files get their size; -1 (unknown) when the
// file is gone or could not be examined. Every other record has size -1 and is no directory.
//
// A created record has no size, so a known entry kind is all it needs and the file system is not
// asked; the others ask whatever the change says, unless the caller has asked already (known).
Change* makeChange(ChangeKind kind, const platform::ChangeValue& change, std::string_view path,
                   const platform::LinkStatus* known = nullptr);

}  // namespace s::file::gui::dialogs::fileaccess
