#pragma once

#include "platform/ChangeProcess.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {
class Change;
}

namespace s::app {

// The console's --format json: one JSON object per change, one per line (UTF-8), for scripts and
// log shippers. Keys: "time" (ISO 8601 UTC with milliseconds), "change" (created, written,
// renamed, deleted), "path", "old_path" (renames only), "size" (bytes or null), "process" (null
// when the backend names none, else an object of "pid", "name", "exe" and "user", each null where
// not known). A text that is not UTF-8 is written with U+FFFD for each bad byte and its raw bytes
// follow in base64 under the key with "_bytes" appended ("path_bytes", "name_bytes", ...).
// Control characters, the characters that turn the direction of text and U+2028/U+2029 are
// written as \u escapes, so a line is always one line of a terminal.
//
// A rename is one object: the old name is held until its new name comes (they come one after the
// other); a half whose partner never comes is written alone, with the other path null.
//
// A change read from the history has an id (increasing within its file): it comes first, as "id".
class JsonLines {
public:
    // Appends the lines that change completes (none, one or two) to out; id 0 for none.
    void append(std::string& out, const file::gui::dialogs::fileaccess::Change& change, std::int64_t id = 0);
    // Appends the held old name of a rename, if any, alone.
    void flush(std::string& out);
    // Appends a line of another kind (the --stats status line) as {"status":text}.
    static void appendStatus(std::string& out, std::string_view text);

private:
    struct Held {
        bool held = false;
        std::int64_t id = 0;
        std::int64_t time = 0;
        std::string path;
        platform::ProcessRef process;
    };

    static void appendObject(std::string& out, std::int64_t id, std::int64_t time, std::string_view change,
                             const std::string* path, const std::string* oldPath, std::int64_t size,
                             const platform::ProcessInfo* process, bool rename);

    Held m_renamed;
};

// Appends text as a JSON string (quotes included) under key, and when it is not UTF-8 its raw bytes
// in base64 under key + "_bytes". Exposed for the tests of the escaping.
void appendJsonText(std::string& out, std::string_view key, std::string_view text);
// The time as ISO 8601 UTC with milliseconds ("2026-12-13T22:20:42.123Z").
std::string isoTime(std::int64_t milliseconds);

}  // namespace s::app
