#pragma once

#include "platform/Files.h"
#include "platform/TrayIcon.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace s::platform {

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
        // The desktop could show no dialog.
        NoDialog,
    };
    Status status = Status::NoDialog;
    std::string path;  // with Chosen
};

// Starting a program with the user's session.
struct AutostartEntry {
    std::string name;            // shown by the desktop's session settings (UTF-8)
    std::string executable;      // absolute path
    std::vector<std::string> arguments;
    std::string workingFolder;   // empty for none
};

// Whether the handler opened the target: false when it could not be started, or it ended with a
// failure (no program for the target, or the program failed). Runs once, on the caller's thread
// when nothing was started, else on another thread.
using OpenedCallback = std::function<void(bool opened)>;

// What the program asks of the desktop it runs on, beside its windows: the icon in the tray, the
// file manager, the save dialog, starting with the session, opening documents and web pages, and
// the user's folders. The backend makes it (openDesktopServices); the program holds it for its
// run, and whatever it made (tray icons) must be gone before it.
//
// Nothing here waits for the desktop: answers that take the desktop's time come through
// callbacks on a thread of the services' own, which must only hand the answer on (post it to a
// window's queue, set a flag). Without the desktop's part (no bus, no file manager) a service
// answers as the desktop lacking it would, at once.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // The program's icon for the window's tray message (TrayIcon.h), where the desktop shows it:
    // its panel when that shows programs' items, else the window system's tray, and it moves
    // between them as they come and go. Null when the desktop has neither kind of tray.
    virtual std::unique_ptr<TrayIcon> createTrayIcon(NativeWindow& owner, unsigned message) = 0;

    // Has the file manager show the items selected in their folders, all at once. startupId
    // lets the file manager's window come forward (empty: none). done(false) when there is no
    // file manager to ask, so the caller can open the folder instead.
    virtual void showItemsInFileManager(const std::vector<std::string>& paths, const std::string& startupId,
                                        std::function<void(bool shown)> done) = 0;

    // Asks the user where to save a file, without blocking the caller; done runs once the user
    // has answered.
    virtual void askSaveFile(const SaveFileRequest& request, std::function<void(SaveFileAnswer)> done) = 0;

    // The session's start entry of that name: whether there is one, writing it in one step, and
    // removing it (removing one that is not there succeeds). EINVAL when the name or the command
    // cannot be written in an entry; ENOENT when the user has no place for entries.
    virtual bool hasAutostartEntry(std::string_view name) const = 0;
    virtual FileResult writeAutostartEntry(std::string_view name, const AutostartEntry& entry) = 0;
    virtual FileResult removeAutostartEntry(std::string_view name) = 0;

    // Opens a document, folder or address with the desktop's handler, without waiting for it.
    // False when it could not be started (opened has then been told already).
    virtual bool openWithDesktop(const std::string& target, OpenedCallback opened) = 0;
    // The same for a web page (an http:// or https:// address, ASCII case ignored); anything
    // else is refused, so that no file is ever handed to a handler that might run it.
    virtual bool openWebPage(const std::string& address, OpenedCallback opened) = 0;

    // The user's documents folder, else the home folder; empty without either.
    virtual std::string documentsFolder() const = 0;
};

// The services of the desktop session the program runs in, for the program called
// applicationId there ("ostrel"). Made once by the program, before its windows.
std::unique_ptr<DesktopServices> openDesktopServices(const std::string& applicationId);

}  // namespace s::platform
