#include "settings/Reporter.h"

#include <cstdio>
#include <cstring>

namespace s::map {

Reporter stderrReporter()
{
    return [](const std::string& message) { std::fprintf(stderr, "ostrel: %s\n", message.c_str()); };
}

void reportReplacedValue(const Reporter& report, const std::string& file, std::string_view what)
{
    if (report)
        report((file.empty() ? std::string("the settings hold ") : "the settings file " + file + " holds ") +
               std::string(what));
}

std::string errorText(int error)
{
    char buffer[256];
    // The GNU form returns the text, which may or may not be in the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

}  // namespace s::map
