/*
 * Keeps the program's arguments as a list in which a leading '/' becomes '-', and answers
 * case-insensitive lookups over that list.
 */
#include "app/win/CommandLine.h"

#include "foundation/AsciiCase.h"

namespace s::process::commandline::win {

void CommandLine::parse(int argc, const char* const* argv)
{
    // A second parse replaces the earlier list; argv[0] is skipped because the loop starts at 1.
    m_arguments.clear();
    for (int i = 1; i < argc; ++i)
        addArgument(argv[i]);
}

void CommandLine::addArgument(std::string_view argument)
{
    // Example: "/Startup" is stored as "-Startup", which contains("-startup") then matches; an
    // empty argument is stored unchanged.
    if (!argument.empty() && (argument.front() == '-' || argument.front() == '/'))
        m_arguments.push_back("-" + std::string(argument.substr(1)));
    else
        m_arguments.emplace_back(argument);
}

bool CommandLine::contains(std::string_view text) const
{
    for (const std::string& argument : m_arguments) {
        if (base::equalsIgnoringAsciiCase(argument, text))
            return true;
    }
    return false;
}

}  // namespace s::process::commandline::win
