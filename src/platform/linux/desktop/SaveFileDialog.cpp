/*
 * Asks the user for a path to save to: first through the desktop portal's FileChooser over the
 * bus, then through any installed zenity or kdialog program. askSaveFile builds a SaveDialogJob on
 * the caller's thread, listing the programs' command lines, and posts start to the bus thread.
 * Each pending callback (the portal call, the Response subscription, the subprocess wait) holds
 * its own heap shared_ptr to the job, so the job lives until the last of them ends. answer runs
 * done at most once, and every failure moves on through runNextProgram, which answers NoDialog
 * when no program is left.
 */
#include "platform/linux/desktop/SaveFileDialog.h"

#include "platform/linux/desktop/FileManager.h"
#include "platform/linux/desktop/BusThread.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace s::platform {

namespace {

// The portal's bus name and object, its file chooser interface, and the interface of the Request
// object whose signal carries the answer.
constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kFileChooser[] = "org.freedesktop.portal.FileChooser";
constexpr char kRequest[] = "org.freedesktop.portal.Request";

// The portal's answers to a request.
constexpr guint32 kResponseSuccess = 0;
// responded treats any other response as a portal without a working chooser and moves on to the
// programs.
constexpr guint32 kResponseCancelled = 1;

// The program of that name in the folders of the search path; empty when none is there.
std::string findProgram(const std::string& name, const char* searchPath)
{
    // With no PATH there are no programs, so only the portal is tried.
    if (searchPath == nullptr)
        return {};
    std::string_view folders = searchPath;
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // For example "/usr/bin::bin" yields "/usr/bin", then "" and "bin", and the last two are
        // skipped.
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        // An empty entry means the current folder; a dialog is never taken from there.
        if (folder.empty() || folder.front() != '/')
            continue;
        std::string candidate = std::string(folder) + "/" + name;
        struct stat status {};
        // Must be a regular file that this process may execute; a folder with that name is passed
        // over.
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    // For example "/home/u" and "/home/u/" both give "/home/u/a.txt" for "a.txt", and an empty
    // folder gives just the name.
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string patternList(const SaveFileRequest::Filter& filter)
{
    std::string list;
    // Joined by single spaces, for example {"*.txt", "*.md"} gives "*.txt *.md".
    for (const std::string& pattern : filter.patterns)
        list += (list.empty() ? "" : " ") + pattern;
    return list;
}

// One question to the user, from the call to the answer. Lives on the bus thread.
struct SaveDialogJob : std::enable_shared_from_this<SaveDialogJob> {
    DesktopBus::Impl& bus;
    SaveFileRequest request;
    std::function<void(SaveFileAnswer)> done;
    // The installed dialog programs, in the order they are tried.
    std::vector<std::vector<std::string>> programs;
    // Null when there is no bus or after the bus went away; stopListening then skips the
    // unsubscribe call.
    GDBusConnection* connection = nullptr;
    // 0 means no Response subscription is active.
    guint responseSignal = 0;
    std::string handle;
    bool answered = false;

    SaveDialogJob(DesktopBus::Impl& owner, SaveFileRequest question, std::function<void(SaveFileAnswer)> then)
        : bus(owner), request(std::move(question)), done(std::move(then))
    {
    }

    // Ends the subscription before calling done, then clears done so its captures are released.
    // Later calls do nothing.
    void answer(SaveFileAnswer::Status status, std::string path = {})
    {
        if (answered)
            return;
        answered = true;
        stopListening();
        if (done)
            done(SaveFileAnswer{status, std::move(path)});
        done = nullptr;
    }

    void start()
    {
        // Without a connection the portal is skipped and the programs are tried directly.
        connection = bus.connection();
        if (connection == nullptr) {
            runNextProgram();
            return;
        }
        // A weak pointer, so the lost-connection handler does not keep a finished job alive.
        std::weak_ptr<SaveDialogJob> weak = shared_from_this();
        // A bus that goes away takes the portal's dialog with it.
        bus.onConnectionLost([weak] {
            if (auto job = weak.lock()) {
                job->answer(SaveFileAnswer::Status::Cancelled);
                // Cleared only after answer, so the stopListening inside answer still unsubscribes
                // on the old connection.
                job->connection = nullptr;
            }
        });
        askPortal();
    }

    void askPortal()
    {
        static std::atomic<unsigned> serial{0};
        // The counter makes each token unique within the process, so two jobs never predict the
        // same request path.
        const std::string token = "ostrel" + std::to_string(++serial);
        // The request's object path is known before the call, so the answer cannot arrive before
        // anyone listens for it.
        std::string sender = g_dbus_connection_get_unique_name(connection);
        // A unique name such as ":1.42" becomes "1_42": the leading ':' is dropped and dots become
        // underscores, as the request path needs.
        sender.erase(0, 1);
        for (char& c : sender) {
            if (c == '.')
                c = '_';
        }
        listenAt(std::string(kPortalPath) + "/request/" + sender + "/" + token);

        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
        // current_name is a D-Bus string and is left out when it is not UTF-8. The folder goes as
        // a bytestring, so folder names that are not UTF-8 pass unchanged.
        if (g_utf8_validate(request.fileName.c_str(), -1, nullptr))
            g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(request.fileName.c_str()));
        if (!request.folder.empty())
            g_variant_builder_add(&options, "{sv}", "current_folder", g_variant_new_bytestring(request.folder.c_str()));
        if (!request.filters.empty()) {
            GVariantBuilder filters;
            g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
            for (const SaveFileRequest::Filter& filter : request.filters) {
                GVariantBuilder patterns;
                g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
                for (const std::string& pattern : filter.patterns)
                    g_variant_builder_add(&patterns, "(us)", 0u, pattern.c_str());
                g_variant_builder_add(&filters, "(sa(us))", filter.name.c_str(), &patterns);
            }
            // The ended builder yields a floating variant that the "{sv}" entry takes over.
            g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
        }
        std::string parent;
        if (request.parentWindow != 0) {
            char hex[24];
            // The parent is written as "x11:" followed by the window id in hex, for example
            // 0x3a00007 gives "x11:3a00007". Window 0 leaves the string empty, meaning no parent.
            std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(request.parentWindow));
            parent = std::string("x11:") + hex;
        }
        // The reply must have type (o); the callback owns a new shared_ptr to the job.
        g_dbus_connection_call(connection, kPortalName, kPortalPath, kFileChooser, "SaveFile",
                               g_variant_new("(ssa{sv})", parent.c_str(), validTitle().c_str(), &options),
                               G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &SaveDialogJob::portalCalled,
                               new std::shared_ptr<SaveDialogJob>(shared_from_this()));
    }

    std::string validTitle() const
    {
        // A title that is not UTF-8 is sent empty rather than failing the call.
        return g_utf8_validate(request.title.c_str(), -1, nullptr) ? request.title : std::string();
    }

    void listenAt(const std::string& path)
    {
        // Any earlier subscription is dropped first, so moving to a new path never leaves two
        // listeners.
        stopListening();
        handle = path;
        // The subscription's data owns a shared_ptr that release frees when the subscription ends,
        // which keeps the job alive while it listens.
        responseSignal = g_dbus_connection_signal_subscribe(
            connection, kPortalName, kRequest, "Response", handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            &SaveDialogJob::responded, new std::shared_ptr<SaveDialogJob>(shared_from_this()), &SaveDialogJob::release);
    }

    void stopListening()
    {
        if (responseSignal != 0 && connection != nullptr)
            g_dbus_connection_signal_unsubscribe(connection, responseSignal);
        responseSignal = 0;
    }

    static void release(gpointer data) { delete static_cast<std::shared_ptr<SaveDialogJob>*>(data); }

    static void portalCalled(GObject* source, GAsyncResult* result, gpointer data)
    {
        // held takes over the heap shared_ptr so it is freed on every return.
        std::unique_ptr<std::shared_ptr<SaveDialogJob>> held(static_cast<std::shared_ptr<SaveDialogJob>*>(data));
        SaveDialogJob& job = **held;
        GVariant* reply = g_dbus_connection_call_finish(reinterpret_cast<GDBusConnection*>(source), result, nullptr);
        // Already answered, for example because the bus went away, so the reply is only released.
        if (job.answered) {
            if (reply != nullptr)
                g_variant_unref(reply);
            return;
        }
        if (reply == nullptr) {
            // No portal, or one without a file chooser.
            job.stopListening();
            job.runNextProgram();
            return;
        }
        const gchar* path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        // Portals older than the handle token choose the path themselves.
        if (job.handle != path)
            job.listenAt(path);
        g_variant_unref(reply);
    }

    static void responded(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer data)
    {
        // data still belongs to the subscription, so it is not freed here.
        SaveDialogJob& job = **static_cast<std::shared_ptr<SaveDialogJob>*>(data);
        // Late signals and signals of the wrong shape are ignored.
        if (job.answered || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
            return;
        guint32 response = 0;
        GVariant* results = nullptr;
        g_variant_get(parameters, "(u@a{sv})", &response, &results);
        std::string path;
        bool chosen = false;
        if (response == kResponseSuccess) {
            const gchar** uris = nullptr;
            if (g_variant_lookup(results, "uris", "^a&s", &uris) && uris != nullptr && uris[0] != nullptr)
                chosen = pathOfFileUri(uris[0], path);
            g_free(uris);
        }
        g_variant_unref(results);
        // Keep the job alive past the end of the subscription, which releases data.
        std::shared_ptr<SaveDialogJob> self = job.shared_from_this();
        if (chosen)
            self->answer(SaveFileAnswer::Status::Chosen, path);
        else if (response == kResponseSuccess || response == kResponseCancelled)
            self->answer(SaveFileAnswer::Status::Cancelled);
        else {
            // The portal has no working file chooser behind it.
            self->stopListening();
            self->runNextProgram();
        }
    }

    void runNextProgram()
    {
        if (answered)
            return;
        if (programs.empty()) {
            answer(SaveFileAnswer::Status::NoDialog);
            return;
        }
        // Taken from the front, so zenity is tried before kdialog, in the order askSaveFile added
        // them.
        std::vector<std::string> arguments = std::move(programs.front());
        programs.erase(programs.begin());
        std::vector<const gchar*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        // stdout is piped because the programs print the chosen path there; stderr is discarded.
        GSubprocessLauncher* launcher = g_subprocess_launcher_new(
            static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
        g_subprocess_launcher_set_child_setup(launcher, &SaveDialogJob::freshSignals, nullptr, nullptr);
        GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv.data(), nullptr);
        g_object_unref(launcher);
        if (process == nullptr) {
            // The recursion ends because each call removes one program.
            runNextProgram();
            return;
        }
        // Reads all of stdout until the program exits; the callback owns a shared_ptr to the job.
        g_subprocess_communicate_async(process, nullptr, nullptr, &SaveDialogJob::programEnded,
                                       new std::shared_ptr<SaveDialogJob>(shared_from_this()));
    }

    // In the child before it runs the dialog: the signals as a fresh program has them, whatever
    // this one blocks or ignores (only calls safe between fork and exec).
    static void freshSignals(gpointer)
    {
        sigset_t none;
        sigemptyset(&none);
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
    }

    static void programEnded(GObject* source, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<std::shared_ptr<SaveDialogJob>> held(static_cast<std::shared_ptr<SaveDialogJob>*>(data));
        auto* process = reinterpret_cast<GSubprocess*>(source);
        GBytes* output = nullptr;
        const bool finished = g_subprocess_communicate_finish(process, result, &output, nullptr, nullptr) != FALSE;
        std::string path;
        if (output != nullptr) {
            gsize size = 0;
            const auto* bytes = static_cast<const char*>(g_bytes_get_data(output, &size));
            path.assign(bytes != nullptr ? bytes : "", size);
            g_bytes_unref(output);
        }
        // A failed wait or a program killed by a signal gives -1, which moves on to the next
        // program.
        const int status = finished && g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
        g_object_unref(process);
        // For example "/home/u/a.txt\n" becomes "/home/u/a.txt".
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
            path.pop_back();
        // A 0 exit with empty or relative output counts as Cancelled rather than Chosen.
        SaveDialogJob& job = **held;
        // Both programs answer 0 with the chosen name and 1 when the user cancelled.
        if (status == 0 && !path.empty() && path.front() == '/')
            job.answer(SaveFileAnswer::Status::Chosen, path);
        else if (status == 0 || status == 1)
            job.answer(SaveFileAnswer::Status::Cancelled);
        else
            job.runNextProgram();
    }
};

}  // namespace

void askSaveFile(DesktopBus& bus, const SaveFileRequest& request, std::function<void(SaveFileAnswer)> done)
{
    // The request is copied into the job, and done runs later on the bus thread.
    auto job = std::make_shared<SaveDialogJob>(bus.impl(), request, std::move(done));
    // The programs are looked up here, on the caller's thread, which owns the environment.
    const char* searchPath = std::getenv("PATH");
    // Both programs start at the same proposed path, for example "/home/u/a.txt".
    const std::string proposed = joinPath(request.folder, request.fileName);
    // The programs take the parent window in decimal, whereas the portal gets it in hex.
    const std::string parent = std::to_string(request.parentWindow);
    if (std::string zenity = findProgram("zenity", searchPath); !zenity.empty()) {
        // The title and the proposed file name are always passed, even when empty.
        std::vector<std::string> arguments{zenity, "--file-selection", "--save", "--confirm-overwrite",
                                           "--title=" + request.title, "--filename=" + proposed};
        // One zenity filter per entry, for example "Text | *.txt *.md".
        for (const SaveFileRequest::Filter& filter : request.filters)
            arguments.push_back("--file-filter=" + filter.name + " | " + patternList(filter));
        if (request.parentWindow != 0)
            arguments.push_back("--attach=" + parent);
        job->programs.push_back(std::move(arguments));
    }
    if (std::string kdialog = findProgram("kdialog", searchPath); !kdialog.empty()) {
        std::vector<std::string> arguments{kdialog, "--title", request.title};
        if (request.parentWindow != 0) {
            arguments.push_back("--attach");
            arguments.push_back(parent);
        }
        std::string filters;
        // kdialog takes all filters as one argument, one per line, for example "*.txt *.md|Text".
        for (const SaveFileRequest::Filter& filter : request.filters)
            filters += (filters.empty() ? "" : "\n") + patternList(filter) + "|" + filter.name;
        // The filter argument is always passed, empty when there are no filters.
        arguments.insert(arguments.end(), {"--getsavefilename", proposed, filters});
        job->programs.push_back(std::move(arguments));
    }
    // The lambda keeps the job alive until start runs on the bus thread.
    bus.impl().post([job] { job->start(); });
}

}  // namespace s::platform
