#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace s::app {

// The directories of --watch as the roots to watch: absolute, normalised, without a trailing
// '/', each once. A directory inside another one given on the same file system is left out
// (that watch reports its changes already), with a note on report.
std::vector<std::string> watchListOf(const std::vector<std::string>& given, std::FILE* report);

// What a front-end watches: the --watch directories as watchListOf gives them, or, with none
// given, the fixed drives' mount points (a mount table that cannot be read is told on report).
std::vector<std::string> rootsToWatch(const std::vector<std::string>& given, std::FILE* report);

}  // namespace s::app
