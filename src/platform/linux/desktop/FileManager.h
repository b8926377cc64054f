#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace s::platform {

class DesktopBus;

// A path as a file:// URI: every byte other than the unreserved ASCII characters and '/' is
// percent-encoded, so names that are not UTF-8 survive as their bytes. Relative paths are taken
// as they are (callers pass absolute ones).
std::string fileUri(std::string_view path);
// The path of a file:// URI (with an empty or "localhost" host), percent-decoded byte for byte;
// false for anything else.
bool pathOfFileUri(std::string_view uri, std::string& path);

// Asks the desktop's file manager (org.freedesktop.FileManager1) to show the items selected in
// their folders, all in one call. startupId lets the file manager's window come forward (empty:
// none). done(true) when the file manager took the request; done(false) when there is none (or
// no bus), so the caller can open the folder instead. done runs on the bus thread.
void showItemsInFileManager(DesktopBus& bus, const std::vector<std::string>& paths, const std::string& startupId,
                            std::function<void(bool shown)> done);

}  // namespace s::platform
