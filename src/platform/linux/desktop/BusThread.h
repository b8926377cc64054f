#pragma once

#include "platform/linux/desktop/DesktopBus.h"

#include <gio/gio.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace s::platform {

// The bus thread: a GLib main context of its own, run by one thread, and a private connection
// to the bus made and used only there. Private, so that the connection closes with the thread
// and a bus that goes away never ends the process (the shared connection of GLib would exit).
struct DesktopBus::Impl {
    using Task = std::function<void()>;

    explicit Impl(std::string address);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    bool start();

    // Queues work for the bus thread; it always runs later, never inside the caller (also when
    // the caller is the bus thread). Work still queued when the thread ends runs before it ends.
    void post(Task task);
    // Runs work on the bus thread and waits for it; runs it at once on the bus thread itself.
    // Nothing on the bus thread ever waits for another thread, so this cannot deadlock.
    void runAndWait(const Task& task);
    bool onThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    // On the bus thread: the connection, or null without a bus (or after it went away).
    GDBusConnection* connection() const { return m_connection; }
    GMainContext* context() const { return m_context; }
    // On the bus thread: called once when the connection is lost; not when the thread ends.
    void onConnectionLost(Task listener) { m_lostListeners.push_back(std::move(listener)); }

    bool waitConnected();
    std::string error();

private:
    void run();
    void connect();
    static void connectionClosed(GDBusConnection* connection, gboolean remotePeerVanished, GError* error,
                                 gpointer self);

    const std::string m_address;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_connection = nullptr;
    std::vector<Task> m_lostListeners;
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_attempted;
    bool m_attemptOver = false;
    bool m_connected = false;
    std::string m_error;
};

// The session bus of the environment, as an address; empty when there is none.
std::string sessionBusAddress();

}  // namespace s::platform
