#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace s::platform {

class DesktopBus;

struct SaveFileRequest {
    std::string title;
    // Where the dialog starts, and the name it proposes.
    std::string folder;
    std::string fileName;
    struct Filter {
        std::string name;                   // "HTML Files"
        std::vector<std::string> patterns;  // "*.htm", "*.html"
    };
    std::vector<Filter> filters;
    // The window system's id of the window the dialog belongs to; 0 for none.
    std::uint64_t parentWindow = 0;
};

struct SaveFileAnswer {
    enum class Status {
        Chosen,
        Cancelled,
        // No dialog could be shown: no portal, no zenity and no kdialog.
        NoDialog,
    };
    Status status = Status::NoDialog;
    std::string path;  // with Chosen
};

// Asks the user where to save a file, without blocking the caller: through the desktop portal's
// file chooser when the bus has one, else through zenity or kdialog when installed (found on the
// caller's PATH, started with an argument vector), else answers NoDialog. done runs on the bus
// thread once the user has answered.
void askSaveFile(DesktopBus& bus, const SaveFileRequest& request, std::function<void(SaveFileAnswer)> done);

}  // namespace s::platform
