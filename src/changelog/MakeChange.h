#pragma once

#include "changelog/ChangeKind.h"
#include "platform/EntryKind.h"
#include "platform/FileStatus.h"

#include <string>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

class Change;

// A record of kind for path, from the Change pool: stamped (takeTimeStamp), split into its parts
// (splitPath; an unsplittable path keeps empty parts), and, for kinds that name a file that is
// there now (created, written, renamed-to), marked as a directory when it is one. Written and
// renamed-to records of files get their size; -1 (unknown) when the file is gone or could not be
// examined. Every other record has size -1.
//
// entryKind is what the system said about the entry. A created record has no size, so a known
// kind is all it needs and the file system is not asked; the others ask whatever it says, unless
// the caller has asked already (known).
// Sets the record's path, split into its parts and with its extension, as makeChange does. An
// unsplittable path is kept with empty parts, and the result is false.
bool setSplitPath(Change& change, std::string_view path);

Change* makeChange(ChangeKind kind, const std::string& path,
                   platform::EntryKind entryKind = platform::EntryKind::Unknown,
                   const platform::LinkStatus* known = nullptr);

}  // namespace s::file::gui::dialogs::fileaccess
