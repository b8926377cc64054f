#pragma once

#include "platform/Files.h"
#include "settings/Reporter.h"
#include "xml/Node.h"

#include <string>

namespace s::map {

// The XML document a settings store keeps in a file, read with what the store needs to decide
// what to do with a file it cannot use.
struct DocumentRead {
    enum class Outcome {
        Missing,
        Loaded,
        // The content, or what the path holds, can never be used as it stands (not XML, cut
        // short, a folder or a FIFO, too large, no permission): the store sets it aside.
        Damaged,
        // Reading failed for a reason that says nothing about the file (no descriptor or memory
        // left, an I/O error): the store keeps it and saves nothing over it.
        Unavailable,
    };

    Outcome outcome = Outcome::Missing;
    platform::FileStamp stamp;  // of the file that was read (or that could not be)
    std::string bytes;          // the file's bytes when it could be read
    std::string problem;        // what is wrong with it, for the report, unless Missing or Loaded
};

// A settings file is read only up to this size: the program's own files hold a few kilobytes, and
// with every value at its largest stay far below it. A larger file is Damaged.
inline constexpr std::size_t kSettingsFileLimit = std::size_t{1} << 20;

// Reads the file's root element into root, which must be empty; comments before the root are
// skipped. Unless Loaded, root is left empty.
DocumentRead readDocument(const std::string& file, xml::Node& root);

// Moves a damaged settings file aside ("<file>.broken", numbered when that exists) and reports
// it. False when it could not be moved; the report then says that changes will not be saved,
// and the caller must not write over the file.
bool setAsideDamaged(const std::string& file, const std::string& problem, const Reporter& report);

// Reports a file that is Unavailable: it stays as it is, and the caller saves nothing over it.
void reportUnavailable(const std::string& file, const std::string& problem, const Reporter& report);

}  // namespace s::map
