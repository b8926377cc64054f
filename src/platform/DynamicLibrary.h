#pragma once

#include <string>

// Modules loaded at run time.
namespace s::platform {

// Loads the module at an absolute path. Null on failure, with error set to a system error number
// (ENOENT when there is no such file, EACCES when it cannot be read, ENOEXEC when it is not a
// loadable module).
void* loadLibrary(const std::string& path, unsigned& error);

// The address of an exported symbol, or null.
void* findLibrarySymbol(void* library, const char* name);

void freeLibrary(void* library);

// The running executable's path; empty when unknown.
std::string executablePath();
// The folder of the running executable, without a trailing '/'; empty when unknown.
std::string executableFolder();

// The folder of the program's own modules and helper: lib/ostrel beside the executable's bin
// folder in an installed tree, else the executable's folder (a build tree). Found from the
// executable, never from a search path. Empty when unknown.
std::string programFilesFolder();

}  // namespace s::platform
