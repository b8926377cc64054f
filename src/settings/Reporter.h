#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace s::map {

// Where a settings store tells the user about trouble with its file: a damaged file moved
// aside, a save that failed. Stores report each problem once, not on every access.
using Reporter = std::function<void(const std::string& message)>;

// Writes "ostrel: <message>" as one line to the standard error stream.
Reporter stderrReporter();

// Reports a stored value that cannot be used: "the settings file <file> holds <what>".
void reportReplacedValue(const Reporter& report, const std::string& file, std::string_view what);

// The system's text for an error number.
std::string errorText(int error);

}  // namespace s::map
