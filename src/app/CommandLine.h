#pragma once

#include "changelog/ChangeFilters.h"
#include "changelog/Exclusions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace s::app {

// What the command line asks for.
struct CommandLine {
    enum class Mode { Window, Console, History, ClearHistory, Help, Version };
    // How the console writes a change: tab-separated cells, or one JSON object (ConsoleJson.h).
    enum class Format { Tsv, Json };

    static constexpr int kDefaultPeriod = 100;
    static constexpr int kLongestPeriod = 300000;

    Mode mode = Mode::Window;
    // "-startup" (or "/startup", any case): the session has just started.
    bool startup = false;
    // Directories to watch instead of the fixed drives, as given (both front-ends).
    std::vector<std::string> watch;
    // Milliseconds between refresh cycles; 1 is real time (a cycle every 100 ms).
    int period = kDefaultPeriod;
    file::gui::dialogs::fileaccess::KindFlags kinds;
    // --exclude and --exclude-process, in the order given (both front-ends).
    std::vector<file::gui::dialogs::fileaccess::Exclusion> exclusions;
    // --filter: the filter box's rules (console only; the window has its box). Repeated, the
    // texts are joined by a space into one filter, so every word of each must hold.
    std::string filter;
    // The console prints the status line each cycle; both front-ends write a summary of what
    // they logged and lost at their end.
    bool stats = false;
    Format format = Format::Tsv;

    // --history (with --watch as folders the paths lie in, --kinds, --filter, --exclude and
    // --format as for live changes): --since and --until (read against the clock when the
    // command line is read), --after, --limit (0: no limit), --process.
    std::optional<std::int64_t> since;
    std::optional<std::int64_t> until;
    std::int64_t afterId = 0;
    std::uint64_t limit = 0;
    std::vector<std::string> programs;
    // --history-file: the history to read or clear instead of the user's own; empty for that.
    std::string historyFile;
    // What the user should know about an accepted line (a program name that can only match one
    // way), for standard error.
    std::vector<std::string> notes;
};

// Reads argv into line, with nowMs (else the system's clock) the present for --since and --until.
// False with a message in
// error when an argument is unknown (beside --help and --version too), an option lacks its value
// or has a bad one (an exclusion as parseExclusionPattern refuses it, a time parseTimeArgument
// refuses, an id or a count that is not a number), or belongs to another mode than the one given.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error,
                      std::optional<std::int64_t> nowMs = std::nullopt);

// The exclusions against what is watched, once the roots are known: false, with the message in
// error, for an --exclude of a watched folder or of a folder that holds one, which would leave out
// every change there (as '/' would everywhere).
bool checkExclusionScope(const CommandLine& line, const std::vector<std::string>& roots, std::string& error);

// The --kinds list: names from "created", "deleted", "written", "renamed", separated by commas
// (ASCII case ignored). False for an empty list or an unknown name.
bool parseKindList(std::string_view list, file::gui::dialogs::fileaccess::KindFlags& kinds, std::string& error);

}  // namespace s::app
