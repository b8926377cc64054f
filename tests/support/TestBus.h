#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace s::testing {

// A message bus of the test's own: a dbus-daemon with no services to start, stopped with the
// object. address() is empty when the daemon could not be started.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return m_address; }
    const std::string& error() const { return m_error; }
    // Ends the daemon now (a bus that goes away).
    void kill();

private:
    std::string m_folder;
    std::string m_address;
    std::string m_error;
    int m_pid = -1;
};

// Another client of the bus, serving its exported objects and signal subscriptions on a thread
// of its own. Its synchronous calls may be made from the test's thread.
class BusPeer {
public:
    explicit BusPeer(const std::string& address);
    ~BusPeer();
    BusPeer(const BusPeer&) = delete;
    BusPeer& operator=(const BusPeer&) = delete;

    GDBusConnection* connection() const { return m_connection; }
    const char* uniqueName() const { return g_dbus_connection_get_unique_name(m_connection); }
    // Runs work on the peer's thread (where exported objects must be registered) and waits.
    void run(const std::function<void()>& work);
    // Takes a well-known name; false when someone else has it.
    bool ownName(const std::string& name);
    // A method call from the test's thread; the reply (null with the error's text in error).
    GVariant* call(const std::string& destination, const std::string& path, const std::string& interfaceName,
                   const std::string& method, GVariant* parameters, std::string* error = nullptr);
    bool hasOwner(const std::string& name);

private:
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_connection = nullptr;
    std::thread m_thread;
};

// Values recorded on one thread and waited for on another.
template <class T>
class Recorder {
public:
    void add(T value)
    {
        std::lock_guard lock(m_mutex);
        m_values.push_back(std::move(value));
        m_changed.notify_all();
    }
    // Waits until at least count values are in (5 s at most); whether they are.
    bool waitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_values.size() >= count; });
    }
    // Waits until a value satisfies the test; whether one did.
    bool waitUntil(const std::function<bool(const T&)>& test, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] {
            for (const T& value : m_values) {
                if (test(value))
                    return true;
            }
            return false;
        });
    }
    // Waits until the values recorded so far satisfy the test; whether they did.
    bool waitUntilAll(const std::function<bool(const std::vector<T>&)>& test,
                      std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return test(m_values); });
    }
    std::vector<T> values() const
    {
        std::lock_guard lock(m_mutex);
        return m_values;
    }
    std::size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_values.size();
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_values.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<T> m_values;
};

// A panel's watcher (org.kde.StatusNotifierWatcher) that records the items registering with it;
// its host is there or not as told.
class TestWatcher {
public:
    TestWatcher(const std::string& address, bool hostRegistered);
    ~TestWatcher();
    TestWatcher(const TestWatcher&) = delete;
    TestWatcher& operator=(const TestWatcher&) = delete;

    bool owned() const { return m_owned; }
    BusPeer& peer() { return m_peer; }
    Recorder<std::string>& items() { return m_items; }
    void setHostRegistered(bool on);

private:
    static void methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);
    static GVariant* getProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                 GError**, gpointer data);

    BusPeer m_peer;
    bool m_host;
    guint m_registration = 0;
    bool m_owned = false;
    Recorder<std::string> m_items;
};

// A file manager of the test's own on a peer's connection: org.freedesktop.FileManager1 at its
// path, recording each ShowItems call. The name is the peer's to own (ownName), so a test can ask
// before anyone owns it.
struct ShowItemsCall {
    std::vector<std::string> uris;
    std::string startupId;
};
class TestFileManager {
public:
    explicit TestFileManager(BusPeer& peer);
    ~TestFileManager();
    TestFileManager(const TestFileManager&) = delete;
    TestFileManager& operator=(const TestFileManager&) = delete;

    Recorder<ShowItemsCall> calls;

private:
    BusPeer& m_peer;
    guint m_registration = 0;
};

}  // namespace s::testing
