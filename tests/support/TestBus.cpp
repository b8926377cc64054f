/*
 * Gives tests a message bus of their own and clients on it. PrivateBus spawns dbus-daemon with a
 * generated configuration listening in a fresh temporary folder and reads the bus address from the
 * first line it prints. BusPeer connects from a thread running a GLib main loop on its own
 * context; run hands a function to that thread and blocks until it has run, which is how the
 * watcher and the file manager export their objects there. Their handlers run on that thread too
 * and hand what they receive to Recorders the test's thread waits on.
 */
#include "TestBus.h"

#include "ReadFirstLine.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace s::testing {

// Each failure sets m_error and returns with the address left empty.
PrivateBus::PrivateBus()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-bus-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        m_error = "no temporary folder";
        return;
    }
    m_folder = pattern;
    const std::string config = m_folder + "/bus.conf";
    // The policy lets any client own any name and send anywhere, so test peers can take well-known
    // names.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir="
                          << m_folder
                          << "</listen><auth>EXTERNAL</auth>"
                             "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    int output[2];
    if (::pipe(output) != 0) {
        m_error = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The daemon's standard output goes to the pipe, where --print-address=1 sends the address.
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    // It complains on standard error that it may not raise its descriptor limit.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = "dbus-daemon";
    std::string configArgument = "--config-file=" + config;
    std::string noFork = "--nofork";
    std::string print = "--print-address=1";
    char* argv[] = {program.data(), configArgument.data(), noFork.data(), print.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        m_error = "dbus-daemon could not be started (scripts/setup.sh installs it)";
        return;
    }
    // Kept before the address is read, so kill() and the destructor also stop a daemon that
    // printed nothing.
    m_pid = pid;
    const std::optional<std::string> address = readFirstLine(output[0], std::chrono::seconds(10));
    if (!address) {
        m_error = "dbus-daemon printed no address";
        return;
    }
    m_address = *address;
}

PrivateBus::~PrivateBus()
{
    kill();
    if (!m_folder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
}

void PrivateBus::kill()
{
    // waitpid reaps the daemon after SIGTERM; m_pid -1 turns later calls, the destructor's
    // included, into no-ops.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}

BusPeer::BusPeer(const std::string& address) : m_context(g_main_context_new()), m_loop(g_main_loop_new(m_context, FALSE))
{
    std::mutex mutex;
    std::condition_variable connected;
    bool ready = false;
    // The connection is made with the loop's context as thread default, so its dispatch happens on
    // this thread. address, mutex and ready are touched only until ready is signalled, while the
    // constructor still waits, so they may be locals.
    m_thread = std::thread([&, this] {
        g_main_context_push_thread_default(m_context);
        m_connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        // On failure m_connection stays null; the constructor returns either way.
        if (m_connection != nullptr)
            g_dbus_connection_set_exit_on_close(m_connection, FALSE);
        {
            std::lock_guard lock(mutex);
            ready = true;
            connected.notify_all();
        }
        // Runs until the destructor queues g_main_loop_quit through run.
        g_main_loop_run(m_loop);
        if (m_connection != nullptr) {
            g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
            g_object_unref(m_connection);
        }
        // Dispatches what is still pending after the close, before the context is popped.
        while (g_main_context_iteration(m_context, FALSE)) {
        }
        g_main_context_pop_thread_default(m_context);
    });
    std::unique_lock lock(mutex);
    connected.wait(lock, [&] { return ready; });
}

BusPeer::~BusPeer()
{
    // The quit goes through run so it happens on the loop's own thread before the join.
    run([this] { g_main_loop_quit(m_loop); });
    m_thread.join();
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

void BusPeer::run(const std::function<void()>& work)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Job lives in this stack frame, which holds because run waits below until the callback has
    // set done.
    struct Job {
        const std::function<void()>* work;
        std::mutex* mutex;
        std::condition_variable* finished;
        bool* done;
    } job{&work, &mutex, &finished, &done};
    g_main_context_invoke(
        m_context,
        [](gpointer data) -> gboolean {
            auto* each = static_cast<Job*>(data);
            (*each->work)();
            std::lock_guard lock(*each->mutex);
            *each->done = true;
            each->finished->notify_all();
            // Removing the source makes the callback run once.
            return G_SOURCE_REMOVE;
        },
        &job);
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done; });
}

bool BusPeer::ownName(const std::string& name)
{
    // Asks the bus driver for the name; a failed call gives false, and any result but 1 too.
    GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                           g_variant_new("(su)", name.c_str(), 4u));
    if (reply == nullptr)
        return false;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    return result == 1;  // primary owner
}

GVariant* BusPeer::call(const std::string& destination, const std::string& path, const std::string& interfaceName,
                        const std::string& method, GVariant* parameters, std::string* error)
{
    GError* failure = nullptr;
    // Blocks the calling thread up to 5000 ms; the caller owns a non-null reply. On failure the
    // reply is null and the message goes to error only when one is given.
    GVariant* reply =
        g_dbus_connection_call_sync(m_connection, destination.c_str(), path.c_str(), interfaceName.c_str(),
                                    method.c_str(), parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &failure);
    if (failure != nullptr) {
        if (error != nullptr)
            *error = failure->message;
        g_error_free(failure);
    }
    return reply;
}

bool BusPeer::hasOwner(const std::string& name)
{
    GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                           g_variant_new("(s)", name.c_str()));
    // A failed call reads as no owner.
    gboolean has = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &has);
        g_variant_unref(reply);
    }
    return has != FALSE;
}

namespace {

constexpr char kWatcherXml[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>)xml";

}  // namespace

TestWatcher::TestWatcher(const std::string& address, bool hostRegistered) : m_peer(address), m_host(hostRegistered)
{
    m_peer.run([this] {
        // Parsed once and shared by every watcher; the vtable is static so it outlives each
        // registration. this is the handlers' data, which the deleted copy keeps in place.
        static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
        static const GDBusInterfaceVTable vtable{&TestWatcher::methodCall, &TestWatcher::getProperty, nullptr, {}};
        m_registration = g_dbus_connection_register_object(m_peer.connection(), "/StatusNotifierWatcher",
                                                           node->interfaces[0], &vtable, this, nullptr, nullptr);
    });
    // Requested after the export, so whoever sees the name owned finds /StatusNotifierWatcher
    // already there.
    m_owned = m_peer.ownName("org.kde.StatusNotifierWatcher");
}

TestWatcher::~TestWatcher()
{
    // Unregistered on the peer's thread before m_peer, a member, is destroyed.
    m_peer.run([this] { g_dbus_connection_unregister_object(m_peer.connection(), m_registration); });
}

void TestWatcher::setHostRegistered(bool on)
{
    m_peer.run([this, on] {
        // m_host is written on the peer's thread, where getProperty reads it. With no destination
        // the signal goes to every listener.
        m_host = on;
        g_dbus_connection_emit_signal(m_peer.connection(), nullptr, "/StatusNotifierWatcher",
                                      "org.kde.StatusNotifierWatcher",
                                      on ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", nullptr,
                                      nullptr);
    });
}

void TestWatcher::methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
{
    auto* self = static_cast<TestWatcher*>(data);
    // Only item registrations are recorded; RegisterStatusNotifierHost gets the same empty reply.
    if (std::strcmp(method, "RegisterStatusNotifierItem") == 0) {
        const gchar* service = nullptr;
        // &s borrows the string from parameters; add copies it into a std::string.
        g_variant_get(parameters, "(&s)", &service);
        self->m_items.add(service);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* TestWatcher::getProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                   GError**, gpointer data)
{
    auto* self = static_cast<TestWatcher*>(data);
    if (std::strcmp(property, "IsStatusNotifierHostRegistered") == 0)
        return g_variant_new_boolean(self->m_host);
    if (std::strcmp(property, "ProtocolVersion") == 0)
        return g_variant_new_int32(0);
    // RegisteredStatusNotifierItems, the one property left, answers an empty list whatever items
    // were recorded.
    return g_variant_new_strv(nullptr, 0);
}

namespace {

constexpr char kFileManagerXml[] = R"xml(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>)xml";

void showItemsCalled(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                     GDBusMethodInvocation* invocation, gpointer data)
{
    ShowItemsCall call;
    GVariantIter* uris = nullptr;
    const gchar* startupId = nullptr;
    // as gives an iterator that must be freed; &s borrows each string, copied before parameters
    // goes.
    g_variant_get(parameters, "(as&s)", &uris, &startupId);
    const gchar* uri = nullptr;
    while (g_variant_iter_next(uris, "&s", &uri))
        call.uris.emplace_back(uri);
    g_variant_iter_free(uris);
    call.startupId = startupId;
    // data is the file manager's calls Recorder, given at registration.
    static_cast<Recorder<ShowItemsCall>*>(data)->add(call);
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace

// Exports the object on an existing peer without taking the name; the peer's ownName does that
// when the test wants it.
TestFileManager::TestFileManager(BusPeer& peer) : m_peer(peer)
{
    m_peer.run([this] {
        static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kFileManagerXml, nullptr);
        static const GDBusInterfaceVTable vtable{showItemsCalled, nullptr, nullptr, {}};
        m_registration = g_dbus_connection_register_object(m_peer.connection(), "/org/freedesktop/FileManager1",
                                                           node->interfaces[0], &vtable, &calls, nullptr, nullptr);
    });
}

TestFileManager::~TestFileManager()
{
    m_peer.run([this] { g_dbus_connection_unregister_object(m_peer.connection(), m_registration); });
}

}  // namespace s::testing
