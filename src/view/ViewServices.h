#pragma once

#include <functional>
#include <string>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {

// What the view asks of the application shell around it (besides the shell's commands, which are
// in the window's command registry): the frame's glyph buttons, and the desktop (file manager, save dialog, web pages, clipboard). Each may be
// left empty; the view then does without it.
struct ViewServices {
    enum class FrameAction { Iconize, ToggleMaximized, Minimize };

    std::function<void(FrameAction action)> frameAction;
    std::function<bool()> isMaximized;
    std::function<bool()> isIconizedToTray;

    // Shows the paths selected in the file manager, all at once; shown(false) when there is no
    // file manager to ask. shown may run on any thread.
    std::function<void(const std::vector<std::string>& paths, std::function<void(bool shown)> shown)> showItems;
    // Opens a folder with the desktop's handler (never a file: a handler could run it).
    std::function<void(const std::string& folder)> openFolder;
    std::function<void(const std::string& address)> openWebPage;

    struct SaveQuestion {
        std::string title;
        std::string folder;
        std::string fileName;
        // "Log File (HTML) (*.htm)" and its patterns.
        std::string filterName;
        std::vector<std::string> patterns;
    };
    struct SaveAnswer {
        enum class Status { Chosen, Cancelled, NoDialog };
        Status status = Status::NoDialog;
        std::string path;
    };
    // Asks where to save without blocking the caller; answered may run on any thread.
    std::function<void(const SaveQuestion& question, std::function<void(SaveAnswer answer)> answered)> askSaveFile;
    // The user's documents folder; the saved logs go into "Ostrel Logs" there.
    std::function<std::string()> documentsFolder;

    // Puts the text on the desktop's clipboard; false when it could not.
    std::function<bool(const std::string& text)> copyText;
};

}  // namespace s::file::gui::dialogs::fileaccess
