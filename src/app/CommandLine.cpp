/*
 * Parses the program's arguments into a CommandLine and checks that they fit together.
 * parseCommandLine walks argv once, storing each option's value and noting which group of options
 * was used: printed output, live, history or history file. Only after the last argument does it
 * check those groups against the chosen mode. Helpers parse the period, whole numbers and the list
 * of kinds; on bad input each writes a message to error and returns false. checkExclusionScope
 * stands apart because it needs the list of watched roots.
 */
#include "app/CommandLine.h"

#include "access/ExclusionScope.h"
#include "changelog/KindTable.h"
#include "foundation/AsciiCase.h"
#include "history/TimeArgument.h"
#include "platform/ChangeProcess.h"
#include "platform/SystemClock.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace s::app {

namespace {

bool parsePeriod(std::string_view text, int& period, std::string& error)
{
    int value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole text, so "10ms", an empty text or a leading "+" are
    // refused. Values of 0 or past kLongestPeriod are refused too.
    if (failure != std::errc() || end != text.data() + text.size() || value < 1 || value > CommandLine::kLongestPeriod) {
        error = "--period takes a number of milliseconds from 1 to " + std::to_string(CommandLine::kLongestPeriod) +
                ", not '" + std::string(text) + "'";
        return false;
    }
    period = value;
    return true;
}

// "-startup" or "/startup", in any case.
bool isStartupOption(std::string_view argument)
{
    // Eight characters: the dash or slash plus the seven letters of the word, compared without
    // regard to ASCII case, so "/StartUp" matches.
    return argument.size() == 8 && (argument[0] == '-' || argument[0] == '/') &&
           base::equalsIgnoringAsciiCase(argument.substr(1), "startup");
}

// A whole number from least to INT64_MAX, as the option's value.
bool parseNumber(std::string_view option, std::string_view text, std::int64_t least, std::int64_t& out,
                 std::string& error, const char* what)
{
    std::int64_t value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The least value differs per option: "--after -1" fails because least is 0, and "--limit 0"
    // fails because least is 1.
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() || value < least) {
        error = std::string(option) + " takes " + what + ", not '" + std::string(text) + "'";
        return false;
    }
    out = value;
    return true;
}

}  // namespace

bool parseKindList(std::string_view list, file::gui::dialogs::fileaccess::KindFlags& kinds, std::string& error)
{
    file::gui::dialogs::fileaccess::KindFlags chosen{false, false, false, false};
    bool any = false;
    std::size_t position = 0;
    // Splits on commas and skips empty pieces. The loop runs one step past the last comma so the
    // final piece is read, so "created,,written," yields created and written.
    while (position <= list.size()) {
        const std::size_t end = std::min(list.find(',', position), list.size());
        const std::string_view name = list.substr(position, end - position);
        position = end + 1;
        if (name.empty())
            continue;
        const auto& table = file::gui::dialogs::fileaccess::kKindTable;
        const auto kind = std::find_if(table.begin(), table.end(), [name](const auto& entry) {
            return base::equalsIgnoringAsciiCase(name, entry.consoleName);
        });
        // Names are matched against consoleName ignoring ASCII case. One unknown name fails the
        // whole list.
        if (kind == table.end()) {
            error = "--kinds: unknown kind '" + std::string(name) + "' (use created, deleted, written, renamed)";
            return false;
        }
        // Each table entry names the KindFlags member it sets through a member pointer. A kind
        // named twice just sets it again.
        chosen.*kind->flag = true;
        any = true;
    }
    if (!any) {
        error = "--kinds needs at least one of created, deleted, written, renamed";
        return false;
    }
    // The caller's flags change only on success, so a failing list leaves them as they were.
    kinds = chosen;
    return true;
}

bool checkExclusionScope(const CommandLine& line, const std::vector<std::string>& roots, std::string& error)
{
    // The first rule that would hide a watched folder ends the check, and only it is reported.
    for (const file::gui::dialogs::fileaccess::Exclusion& rule : line.exclusions) {
        const std::string_view hidden = file::gui::dialogs::fileaccess::watchedFolderHiddenBy(rule, roots);
        if (!hidden.empty()) {
            error = "--exclude: " + file::gui::dialogs::fileaccess::hiddenWatchedFolderText(rule, hidden);
            return false;
        }
    }
    return true;
}

bool parseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error,
                      std::optional<std::int64_t> nowMs)
{
    // Starts from defaults, so a CommandLine reused across calls keeps nothing from before.
    line = CommandLine{};
    // Options of printed changes (live or recorded), of live changes alone, of the history alone.
    std::string_view consoleOnly;
    // Each of these holds the last option seen in its group, for the messages after the loop;
    // empty means none of the group was given.
    std::string_view liveOnly;
    std::string_view historyOnly;
    std::string_view historyFileOnly;
    // Counts mode options, so two of them are refused, even the same one given twice.
    int modes = 0;
    // Help and version win over everything else, but only once every argument is known.
    bool help = false;
    // Setting these does not stop parsing. An unknown or malformed argument after --help still
    // fails.
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Consumes the next argument as the option's value and advances i. An option given last,
        // with nothing after it, is an error.
        const auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(argument) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view text;
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--console") {
            line.mode = CommandLine::Mode::Console;
            ++modes;
        } else if (argument == "--history") {
            line.mode = CommandLine::Mode::History;
            ++modes;
        } else if (argument == "--clear-history") {
            line.mode = CommandLine::Mode::ClearHistory;
            ++modes;
        } else if (argument == "--since" || argument == "--until") {
            if (!value(text))
                return false;
            std::int64_t moment = 0;
            std::string why;
            // nowMs, when given, takes the place of the system clock as the moment that relative
            // times count from.
            if (!history::parseTimeArgument(text, nowMs ? *nowMs : platform::systemTimeMilliseconds(), moment, why)) {
                error = std::string(argument) + ": " + why;
                return false;
            }
            (argument == "--since" ? line.since : line.until) = moment;
            historyOnly = argument;
        } else if (argument == "--after") {
            if (!value(text) || !parseNumber(argument, text, 0, line.afterId, error, "a change's id (a number)"))
                return false;
            historyOnly = argument;
        } else if (argument == "--limit") {
            std::int64_t limit = 0;
            if (!value(text) || !parseNumber(argument, text, 1, limit, error, "a number of changes, 1 or more"))
                return false;
            line.limit = static_cast<std::uint64_t>(limit);
            historyOnly = argument;
        } else if (argument == "--process") {
            if (!value(text))
                return false;
            // A program is given by name alone, so empty text and any "/" are refused.
            if (text.empty() || text.find('/') != std::string_view::npos) {
                error = "--process needs a program's name (without '/'), not '" + std::string(text) + "'";
                return false;
            }
            line.programs.emplace_back(text);
            historyOnly = argument;
        } else if (argument == "--history-file") {
            if (!value(text))
                return false;
            if (text.empty()) {
                error = "--history-file needs a file";
                return false;
            }
            line.historyFile = text;
            historyFileOnly = argument;
        } else if (isStartupOption(argument)) {
            // Accepted in any mode and with any other option; it only sets the flag.
            line.startup = true;
        } else if (argument == "--watch") {
            if (!value(text))
                return false;
            if (text.empty()) {
                error = "--watch needs a directory";
                return false;
            }
            line.watch.emplace_back(text);
        } else if (argument == "--period") {
            if (!value(text) || !parsePeriod(text, line.period, error))
                return false;
            liveOnly = argument;
        } else if (argument == "--kinds") {
            if (!value(text) || !parseKindList(text, line.kinds, error))
                return false;
            consoleOnly = argument;
        } else if (argument == "--format") {
            if (!value(text))
                return false;
            if (text == "tsv") {
                line.format = CommandLine::Format::Tsv;
            } else if (text == "json") {
                line.format = CommandLine::Format::Json;
            } else {
                error = "--format: unknown format '" + std::string(text) + "' (use tsv or json)";
                return false;
            }
            consoleOnly = argument;
        } else if (argument == "--exclude" || argument == "--exclude-process") {
            if (!value(text))
                return false;
            file::gui::dialogs::fileaccess::Exclusion rule;
            std::string why;
            const bool program = argument == "--exclude-process";
            if (!(program ? file::gui::dialogs::fileaccess::parseExcludedProgram(text, rule, why)
                          : file::gui::dialogs::fileaccess::parseExclusionPattern(text, rule, why))) {
                error = std::string(argument) + ": " + why;
                return false;
            }
            // A long name is kept with a note rather than refused. Per the note, such a name can
            // match only the file name of the executable.
            if (program && rule.text.size() > platform::kProcessNameLimit) {
                line.notes.push_back("--exclude-process " + rule.text + ": the kernel keeps " +
                                     std::to_string(platform::kProcessNameLimit) +
                                     " bytes of a program's name, so this name can only match the file name of "
                                     "the program's executable");
            }
            // Checked after the rule is parsed, so malformed text is reported first. The limit
            // counts rules from both options together.
            if (line.exclusions.size() >= file::gui::dialogs::fileaccess::kMaxExclusions) {
                error = "more than " + std::to_string(file::gui::dialogs::fileaccess::kMaxExclusions) + " exclusions";
                return false;
            }
            line.exclusions.push_back(std::move(rule));
        } else if (argument == "--filter") {
            if (!value(text))
                return false;
            // Given again, its words join the earlier ones: every word of every --filter must hold.
            const bool both = !line.filter.empty() && !text.empty();
            // The byte count includes the joining space: "foo" then "bar" gives "foo bar", 7
            // bytes. An empty value adds nothing and no space.
            const std::size_t joined = line.filter.size() + (both ? 1 : 0) + text.size();
            if (joined > file::gui::dialogs::fileaccess::TextFilter::kMaxBytes) {
                error = "--filter is longer than " +
                        std::to_string(file::gui::dialogs::fileaccess::TextFilter::kMaxBytes) + " bytes";
                return false;
            }
            if (both)
                line.filter += ' ';
            line.filter += text;
            consoleOnly = argument;
        } else if (argument == "--stats") {
            line.stats = true;
            liveOnly = argument;
        } else {
            error = "unknown argument '" + std::string(argument) + "'";
            return false;
        }
    }
    // Help wins over version when both are given, and either one skips every check below.
    if (help || version) {
        line.mode = help ? CommandLine::Mode::Help : CommandLine::Mode::Version;
        return true;
    }
    const bool history = line.mode == CommandLine::Mode::History;
    if (modes > 1) {
        error = "--console, --history and --clear-history each ask for a run of their own";
        return false;
    }
    // Printed-output options need a mode that prints changes.
    if (!consoleOnly.empty() && line.mode != CommandLine::Mode::Console && !history) {
        error = std::string(consoleOnly) + " needs --console or --history";
        return false;
    }
    if (!liveOnly.empty() && (history || line.mode == CommandLine::Mode::ClearHistory)) {
        error = std::string(liveOnly) + " is for live changes, not with " +
                (history ? "--history" : "--clear-history");
        return false;
    }
    // --stats is the only live option allowed without --console; every other live option needs it.
    if ((!liveOnly.empty() && liveOnly != "--stats") && line.mode != CommandLine::Mode::Console) {
        error = std::string(liveOnly) + " needs --console";
        return false;
    }
    if (!historyOnly.empty() && !history) {
        error = std::string(historyOnly) + " needs --history";
        return false;
    }
    // The history file is used only by the two history modes.
    if (!historyFileOnly.empty() && !history && line.mode != CommandLine::Mode::ClearHistory) {
        error = "--history-file needs --history or --clear-history";
        return false;
    }
    // Clearing takes no watched folders, exclusions or output options.
    if (line.mode == CommandLine::Mode::ClearHistory &&
        (!line.watch.empty() || !line.exclusions.empty() || !consoleOnly.empty())) {
        error = "--clear-history clears the whole history and takes no selection";
        return false;
    }
    // Applies only when both bounds are given; equal bounds pass.
    if (line.since && line.until && *line.since > *line.until) {
        error = "--since is later than --until";
        return false;
    }
    return true;
}

}  // namespace s::app
