/*
 * Runs the desktop bus connection on a thread of its own. open picks an address and start spawns
 * the thread. run makes the private context that thread's default, connects and then spins the
 * loop. Other threads reach the bus thread only through post and runAndWait, which queue idle
 * sources on the context. The connect result is published under m_mutex, so isConnected and
 * connectError block until the one attempt is over. The destructor posts a quit, run then closes
 * the connection and drains pending sources, and the thread is joined.
 */
#include "platform/linux/desktop/BusThread.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <system_error>

namespace s::platform {

namespace {

// The idle callback for a posted task runs it once and removes the source. dropTask frees the Task
// when GLib destroys the source, whether or not it ran.
gboolean runTask(gpointer data)
{
    (*static_cast<DesktopBus::Impl::Task*>(data))();
    return G_SOURCE_REMOVE;
}

void dropTask(gpointer data)
{
    delete static_cast<DesktopBus::Impl::Task*>(data);
}

}  // namespace

std::string sessionBusAddress()
{
    // A non-empty address from the environment wins. Otherwise $XDG_RUNTIME_DIR/bus is used only
    // when the folder is an absolute path and the file is an existing socket.
    const char* configured = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (configured != nullptr && configured[0] != '\0')
        return configured;
    // The per-user bus of systemd and dbus-broker sessions.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/')
        return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat status {};
    if (::stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return {};
    // The path is escaped for the address syntax, so special characters in it still give a valid
    // unix:path address.
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return address;
}

DesktopBus::Impl::Impl(std::string address) : m_address(std::move(address)), m_context(g_main_context_new()) {}

DesktopBus::Impl::~Impl()
{
    // The quit is posted rather than called, so that it runs on the bus thread; run then cleans up
    // and returns, and join waits for that. When no thread was started there is nothing to stop.
    if (m_thread.joinable()) {
        post([this] { g_main_loop_quit(m_loop); });
        m_thread.join();
    }
    // The context is released last, after the thread that used it has ended.
    g_main_context_unref(m_context);
}

bool DesktopBus::Impl::start()
{
    // The loop exists before the thread starts, so run never sees it null. If the thread cannot be
    // made, the loop is dropped and open returns null.
    m_loop = g_main_loop_new(m_context, FALSE);
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        g_main_loop_unref(m_loop);
        m_loop = nullptr;
        return false;
    }
    return true;
}

void DesktopBus::Impl::run()
{
    // As the thread default, this context receives the completions of asynchronous work started on
    // this thread.
    g_main_context_push_thread_default(m_context);
    connect();
    g_main_loop_run(m_loop);
    // Listeners are discarded, not called, so they never fire at shutdown.
    m_lostListeners.clear();
    if (m_connection != nullptr) {
        // The closed handler is disconnected first, so the close made here does not run
        // connectionClosed.
        g_signal_handlers_disconnect_by_data(m_connection, this);
        g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
        g_object_unref(m_connection);
        m_connection = nullptr;
    }
    // Calls that were still under way complete now, with an error, and free what they hold.
    while (g_main_context_iteration(m_context, FALSE)) {
    }
    g_main_loop_unref(m_loop);
    m_loop = nullptr;
    g_main_context_pop_thread_default(m_context);
}

void DesktopBus::Impl::connect()
{
    std::string error;
    if (m_address.empty()) {
        error = "no session bus (DBUS_SESSION_BUS_ADDRESS is not set, and XDG_RUNTIME_DIR has no bus socket)";
    } else {
        GError* failure = nullptr;
        m_connection = g_dbus_connection_new_for_address_sync(
            m_address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &failure);
        if (m_connection == nullptr) {
            error = std::string("cannot connect to the session bus: ") +
                    (failure != nullptr ? failure->message : "unknown error");
            g_clear_error(&failure);
        } else {
            // Exit-on-close is turned off so that a lost bus never ends the process; the closed
            // signal is handled instead.
            g_dbus_connection_set_exit_on_close(m_connection, FALSE);
            g_signal_connect_data(m_connection, "closed", reinterpret_cast<GCallback>(&Impl::connectionClosed),
                                  this, nullptr, G_CONNECT_DEFAULT);
        }
    }
    // Success or failure, this wakes every waiter in waitConnected. m_attemptOver never returns to
    // false.
    std::lock_guard lock(m_mutex);
    m_attemptOver = true;
    m_connected = m_connection != nullptr;
    m_error = std::move(error);
    m_attempted.notify_all();
}

void DesktopBus::Impl::connectionClosed(GDBusConnection* connection, gboolean, GError*, gpointer data)
{
    auto* self = static_cast<Impl*>(data);
    // A signal from any connection other than the current one is ignored.
    if (connection != self->m_connection)
        return;
    {
        std::lock_guard lock(self->m_mutex);
        self->m_connected = false;
        self->m_error = "the session bus went away";
    }
    g_signal_handlers_disconnect_by_data(self->m_connection, self);
    // Services drop their names, watches and objects first; then the connection goes.
    std::vector<Task> listeners = std::move(self->m_lostListeners);
    self->m_lostListeners.clear();
    for (Task& listener : listeners)
        listener();
    // The connection is released only after every listener has run, so listeners can still use it.
    g_object_unref(self->m_connection);
    self->m_connection = nullptr;
}

void DesktopBus::Impl::post(Task task)
{
    // The idle source is attached to the bus context, and the caller's reference is dropped at
    // once, so the context owns the source until it has run or is destroyed.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, &runTask, new Task(std::move(task)), &dropTask);
    g_source_attach(source, m_context);
    g_source_unref(source);
}

void DesktopBus::Impl::runAndWait(const Task& task)
{
    // On the bus thread, or when no thread exists, the task runs inline, because waiting there
    // would stall the loop the task needs.
    if (onThread() || !m_thread.joinable()) {
        task();
        return;
    }
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    // The guard marks the work done when it has run, and also when the thread ended without
    // running it, so the waiter is never left waiting.
    struct Guard {
        explicit Guard(std::shared_ptr<Done> shared) : state(std::move(shared)) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard()
        {
            std::lock_guard lock(state->mutex);
            state->done = true;
            state->changed.notify_all();
        }
        std::shared_ptr<Done> state;
    };
    auto guard = std::make_shared<Guard>(done);
    // The posted work holds one guard reference and this frame holds the other. Dropping ours
    // leaves the posted one as the last, so the guard fires once the task has run or its source is
    // destroyed unrun. task is captured by reference, which stays valid because this call does not
    // return until done is set.
    post([&task, guard]() mutable {
        task();
        guard.reset();
    });
    guard.reset();
    std::unique_lock lock(done->mutex);
    done->changed.wait(lock, [&] { return done->done; });
}

bool DesktopBus::Impl::waitConnected()
{
    std::unique_lock lock(m_mutex);
    // Blocks until connect has made its one attempt. The result also turns false later, once the
    // bus has gone away, since connectionClosed clears m_connected.
    m_attempted.wait(lock, [this] { return m_attemptOver; });
    return m_connected;
}

std::string DesktopBus::Impl::error()
{
    waitConnected();
    std::lock_guard lock(m_mutex);
    return m_error;
}

std::unique_ptr<DesktopBus> DesktopBus::open(const std::string& address)
{
    // An empty address means the environment's session bus. If that is empty too, the thread still
    // starts, and connect records why there is no bus.
    auto impl = std::make_unique<Impl>(address.empty() ? sessionBusAddress() : address);
    if (!impl->start())
        return nullptr;
    return std::unique_ptr<DesktopBus>(new DesktopBus(std::move(impl)));
}

DesktopBus::DesktopBus(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

DesktopBus::~DesktopBus() = default;

bool DesktopBus::isConnected() const
{
    return m_impl->waitConnected();
}

std::string DesktopBus::connectError() const
{
    return m_impl->error();
}

}  // namespace s::platform
