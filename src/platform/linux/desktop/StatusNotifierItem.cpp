/*
 * Publishes the program's tray icon on the session bus as a StatusNotifierItem and keeps the
 * listener informed about whether a panel host exists. Every public call posts a lambda that
 * captures a shared State to the bus thread, and all D-Bus work happens there. The sequence is:
 * attach exports the item object and its menu and watches the watcher's name; show makes the
 * process own a per-item bus name; once both the name and a watcher exist, the item registers and
 * asks whether a host is present. Bus callbacks that finish after the item is gone reach the State
 * only through weak references.
 */
#include "platform/linux/desktop/StatusNotifier.h"

#include "platform/linux/desktop/BusThread.h"
#include "platform/linux/desktop/DBusMenu.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace s::platform {

namespace {

constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kMenuPath[] = "/MenuBar";
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";

constexpr char kIntrospection[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* itemInterfaceInfo()
{
    // The XML is parsed once and kept for the life of the process; it declares one interface, so
    // interfaces[0] is that interface.
    static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node->interfaces[0];
}

// Bus names must differ between the items of one process and from a name a watcher still
// remembers for an item that went away.
int nextItemSerial()
{
    // Starts at 0, so the first item gets serial 1. Incrementing an atomic keeps serials distinct
    // even when items are created on different threads.
    static std::atomic<int> serial{0};
    return ++serial;
}

// The icon as the item's pixmaps: ARGB32 in network byte order, not premultiplied.
GVariant* pixmaps(const std::vector<Icon>& icons)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (const Icon& icon : icons) {
        // The product is only trusted after the check on the next line. For a 16x16 icon, count is
        // 256 pixels and the icon yields 1024 bytes.
        const std::size_t count = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
        // Icons with a non-positive size, or with fewer pixels than width times height, are
        // skipped without any error.
        if (icon.width <= 0 || icon.height <= 0 || icon.pixels.size() < count)
            continue;
        std::vector<guint8> bytes(count * 4);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t pixel = icon.pixels[i];
            // Writes the most significant byte first. For example, 0xFF102030 becomes the bytes FF
            // 10 20 30 in alpha, red, green, blue order, whatever the host's byte order is.
            bytes[i * 4] = static_cast<guint8>(pixel >> 24);
            bytes[i * 4 + 1] = static_cast<guint8>(pixel >> 16);
            bytes[i * 4 + 2] = static_cast<guint8>(pixel >> 8);
            bytes[i * 4 + 3] = static_cast<guint8>(pixel);
        }
        g_variant_builder_add(&builder, "(ii@ay)", icon.width, icon.height,
                              g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1));
    }
    // If no icon passes the checks, the result is an empty array; getProperty uses this for the
    // pixmaps it never fills.
    return g_variant_builder_end(&builder);
}

}  // namespace

// Lives on the bus thread from construction on: every field is used there only.
struct StatusNotifierItem::State {
    DesktopBus::Impl& bus;
    const std::string id;
    Listener listener;
    std::string title;
    std::vector<Icon> icons;
    std::uint64_t windowId = 0;
    bool shown = false;
    std::string activationToken;
    DBusMenu menu;

    GDBusConnection* connection = nullptr;
    guint itemRegistration = 0;
    guint watcherWatch = 0;
    guint hostRegisteredSignal = 0;
    guint hostUnregisteredSignal = 0;
    guint nameOwning = 0;
    std::string busName;
    bool nameAcquired = false;
    std::string watcherOwner;
    bool hostRegistered = false;
    bool registrationRefused = false;
    // What the listener heard last: -1 nothing yet, 0 gone, 1 available.
    int reported = -1;

    // The State lives on the heap, created through make_shared, so the menu's callback can capture
    // this. That callback turns each chosen menu command into a MenuCommand event.
    State(DesktopBus::Impl& owner, std::string itemId, Listener itemListener)
        : bus(owner),
          id(std::move(itemId)),
          listener(std::move(itemListener)),
          menu([this](int command, std::uint32_t timestamp) {
              StatusNotifierEvent event;
              event.kind = StatusNotifierEvent::Kind::MenuCommand;
              event.command = command;
              event.timestamp = timestamp;
              tell(event);
          })
    {
    }

    void tell(const StatusNotifierEvent& event)
    {
        // The destructor clears the listener, which turns every later report into a no-op.
        if (listener)
            listener(event);
    }

    void reportAvailability()
    {
        // Availability needs four things: a live connection, a watcher, a host, and no refused
        // registration. It does not require the item to be shown, so a host can be reported while
        // the item is hidden.
        const bool available = connection != nullptr && !watcherOwner.empty() && hostRegistered && !registrationRefused;
        // Only changes reach the listener. Because reported starts at -1, the first evaluation
        // always does. A second StatusNotifierHostRegistered signal therefore produces nothing.
        if (reported == (available ? 1 : 0))
            return;
        reported = available ? 1 : 0;
        StatusNotifierEvent event;
        event.kind = available ? StatusNotifierEvent::Kind::HostAvailable : StatusNotifierEvent::Kind::HostGone;
        tell(event);
    }

    void attach(const std::shared_ptr<State>& self)
    {
        connection = bus.connection();
        // Without a bus, the listener hears HostGone at once, and the item stays inert.
        if (connection == nullptr) {
            reportAvailability();
            return;
        }
        std::weak_ptr<State> weak = self;
        // The handler holds only a weak reference, so a lost connection after the item is gone
        // does nothing. Otherwise it drops every registration and reports HostGone.
        bus.onConnectionLost([weak] {
            if (auto state = weak.lock()) {
                state->detach();
                state->reportAvailability();
            }
        });
        // There is no set_property handler because every property is read-only. The state pointer
        // itself is the user data for calls and property reads.
        static const GDBusInterfaceVTable vtable{&State::methodCall, &State::getProperty, nullptr, {}};
        itemRegistration =
            g_dbus_connection_register_object(connection, kItemPath, itemInterfaceInfo(), &vtable, this, nullptr, nullptr);
        menu.exportAt(connection, kMenuPath, nullptr);
        // Both host signals go to the same handler, which tells them apart by the signal name.
        hostRegisteredSignal = g_dbus_connection_signal_subscribe(
            connection, kWatcherName, kWatcherName, "StatusNotifierHostRegistered", kWatcherPath, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &State::hostSignal, this, nullptr);
        hostUnregisteredSignal = g_dbus_connection_signal_subscribe(
            connection, kWatcherName, kWatcherName, "StatusNotifierHostUnregistered", kWatcherPath, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &State::hostSignal, this, nullptr);
        // The watch calls watcherVanished right away if no watcher owns the name. In that case the
        // first report is HostGone.
        watcherWatch = g_bus_watch_name_on_connection(connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                      &State::watcherAppeared, &State::watcherVanished, this, nullptr);
        // Taking the name starts the chain that leads to registerWithWatcher.
        if (shown)
            ownName();
    }

    // Drops everything held on the connection; no callback comes afterwards.
    void detach()
    {
        if (connection == nullptr)
            return;
        // Releasing the name first makes the watcher forget the item.
        releaseName();
        if (watcherWatch != 0)
            g_bus_unwatch_name(watcherWatch);
        if (hostRegisteredSignal != 0)
            g_dbus_connection_signal_unsubscribe(connection, hostRegisteredSignal);
        if (hostUnregisteredSignal != 0)
            g_dbus_connection_signal_unsubscribe(connection, hostUnregisteredSignal);
        if (itemRegistration != 0)
            g_dbus_connection_unregister_object(connection, itemRegistration);
        menu.unexport();
        // Zeroing the ids and the connection makes detach idempotent, and makes ownName, emit and
        // registerWithWatcher do nothing afterwards.
        watcherWatch = hostRegisteredSignal = hostUnregisteredSignal = itemRegistration = 0;
        watcherOwner.clear();
        connection = nullptr;
    }

    void ownName()
    {
        // A nonzero nameOwning means a request is already outstanding or held, so a repeated show
        // does not own a second name.
        if (connection == nullptr || nameOwning != 0)
            return;
        // Example: the second item of process 4242 asks for org.kde.StatusNotifierItem-4242-2.
        busName = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(nextItemSerial());
        // With DO_NOT_QUEUE, a name that is already taken ends in nameLostCallback instead of a
        // wait. nameOwning stays set, so no new name is tried until releaseName.
        nameOwning = g_bus_own_name_on_connection(connection, busName.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                                  &State::nameAcquiredCallback, &State::nameLostCallback, this, nullptr);
    }

    // The watcher forgets an item whose name leaves the bus.
    void releaseName()
    {
        if (nameOwning != 0)
            g_bus_unown_name(nameOwning);
        nameOwning = 0;
        // This prevents a later watcher from being given a name the item no longer owns.
        nameAcquired = false;
    }

    void registerWithWatcher(const std::shared_ptr<State>& self)
    {
        // Both nameAcquiredCallback and watcherAppeared call this, so whichever of the two events
        // comes second performs the registration.
        if (!nameAcquired || watcherOwner.empty())
            return;
        g_dbus_connection_call(connection, watcherOwner.c_str(), kWatcherPath, kWatcherName,
                               "RegisterStatusNotifierItem", g_variant_new("(s)", busName.c_str()), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &State::registered,
                               new std::weak_ptr<State>(self));
        askHostRegistered(self);
    }

    void askHostRegistered(const std::shared_ptr<State>& self)
    {
        // This reads the watcher's IsStatusNotifierHostRegistered property through the standard
        // Properties.Get. The expected reply type "(v)" makes a malformed reply arrive as an
        // error.
        g_dbus_connection_call(connection, watcherOwner.c_str(), kWatcherPath, "org.freedesktop.DBus.Properties",
                               "Get", g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
                               G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &State::hostAnswer,
                               new std::weak_ptr<State>(self));
    }

    void emit(const char* signal, GVariant* parameters = nullptr)
    {
        // Nothing is emitted before the object is registered or after detach.
        if (connection != nullptr && itemRegistration != 0)
            g_dbus_connection_emit_signal(connection, nullptr, kItemPath, kItemInterface, signal, parameters, nullptr);
        else if (parameters != nullptr)
            g_variant_unref(g_variant_ref_sink(parameters));
    }

    // Callbacks take the state through a weak reference: a call may end after the item.
    static std::shared_ptr<State> take(gpointer data)
    {
        auto* weak = static_cast<std::weak_ptr<State>*>(data);
        std::shared_ptr<State> state = weak->lock();
        // Each heap weak pointer is freed exactly once, by the callback that receives it. A null
        // result means the item was destroyed while the call was pending.
        delete weak;
        return state;
    }

    static void registered(GObject* source, GAsyncResult* result, gpointer data)
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(reinterpret_cast<GDBusConnection*>(source), result, &error);
        std::shared_ptr<State> state = take(data);
        if (reply != nullptr)
            g_variant_unref(reply);
        // A closed connection is not treated as a refusal, because the connection-lost handler
        // already detaches and reports.
        const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED);
        g_clear_error(&error);
        if (!state || cancelled)
            return;
        // An error reply from the watcher marks the registration as refused, which turns
        // availability into HostGone. A successful reply clears that mark.
        state->registrationRefused = reply == nullptr;
        state->reportAvailability();
    }

    static void hostAnswer(GObject* source, GAsyncResult* result, gpointer data)
    {
        // Errors are not inspected. Any failed Get counts as an empty reply.
        GVariant* reply = g_dbus_connection_call_finish(reinterpret_cast<GDBusConnection*>(source), result, nullptr);
        std::shared_ptr<State> state = take(data);
        if (!state) {
            if (reply != nullptr)
                g_variant_unref(reply);
            return;
        }
        // A watcher that cannot tell is taken to have its host with it.
        bool hostThere = true;
        if (reply != nullptr) {
            GVariant* value = nullptr;
            // The "(v)" format hands out a new reference to the inner value, which is released
            // below.
            g_variant_get(reply, "(v)", &value);
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
                hostThere = g_variant_get_boolean(value) != FALSE;
            g_variant_unref(value);
            g_variant_unref(reply);
        }
        state->hostRegistered = hostThere;
        state->reportAvailability();
    }

    static void hostSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                           GVariant*, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        // StatusNotifierHostRegistered sets the flag, and StatusNotifierHostUnregistered clears
        // it.
        state->hostRegistered = std::strcmp(signal, "StatusNotifierHostRegistered") == 0;
        state->reportAvailability();
    }

    static void watcherAppeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        // A new owner is a new watcher (the panel restarted): it knows nothing of the item.
        state->watcherOwner = owner;
        state->registrationRefused = false;
        state->hostRegistered = false;
        // selfRef provides the shared pointer that the asynchronous calls need. When the item is
        // not registering, only the host question is asked, so the listener still learns about
        // availability while the item is hidden.
        if (auto self = state->selfRef.lock()) {
            if (state->nameAcquired)
                state->registerWithWatcher(self);
            else
                state->askHostRegistered(self);
        }
    }

    static void watcherVanished(GDBusConnection*, const gchar*, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        // Without a watcher owner, availability is false, so the listener hears HostGone if it had
        // heard HostAvailable.
        state->watcherOwner.clear();
        state->hostRegistered = false;
        state->reportAvailability();
    }

    static void nameAcquiredCallback(GDBusConnection*, const gchar*, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        // Owning the name is half of what registration needs; the other half is a watcher owner.
        state->nameAcquired = true;
        if (auto self = state->selfRef.lock())
            state->registerWithWatcher(self);
    }

    static void nameLostCallback(GDBusConnection*, const gchar*, gpointer data)
    {
        // The name is not requested again, so the item stays unregistered until show turns it off
        // and back on.
        static_cast<State*>(data)->nameAcquired = false;
    }

    static void methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        StatusNotifierEvent event;
        if (std::strcmp(method, "ProvideXdgActivationToken") == 0) {
            const gchar* token = nullptr;
            g_variant_get(parameters, "(&s)", &token);
            // The token is kept until the next Activate, SecondaryActivate or ContextMenu consumes
            // it.
            state->activationToken = token;
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        if (std::strcmp(method, "Scroll") == 0) {
            // Scroll is accepted so the panel gets a reply, and it is otherwise ignored.
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        if (std::strcmp(method, "Activate") == 0)
            event.kind = StatusNotifierEvent::Kind::Activate;
        else if (std::strcmp(method, "SecondaryActivate") == 0)
            event.kind = StatusNotifierEvent::Kind::SecondaryActivate;
        else if (std::strcmp(method, "ContextMenu") == 0)
            event.kind = StatusNotifierEvent::Kind::ContextMenu;
        else {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                       "no such method");
            return;
        }
        gint32 x = 0;
        gint32 y = 0;
        g_variant_get(parameters, "(ii)", &x, &y);
        event.x = x;
        event.y = y;
        // A token serves one action.
        event.activationToken = std::move(state->activationToken);
        // A moved-from string has an unspecified value, so clearing it guarantees that the next
        // action starts with no token.
        state->activationToken.clear();
        // The panel gets its reply before the listener runs.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        state->tell(event);
    }

    static GVariant* getProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                 GError** error, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        const auto is = [property](const char* name) { return std::strcmp(property, name) == 0; };
        if (is("Category"))
            return g_variant_new_string("ApplicationStatus");
        if (is("Id"))
            return g_variant_new_string(state->id.c_str());
        if (is("Title"))
            return g_variant_new_string(state->title.c_str());
        if (is("Status"))
            return g_variant_new_string("Active");
        // The 64-bit window id is narrowed to the int32 type that the property declares.
        if (is("WindowId"))
            return g_variant_new_int32(static_cast<gint32>(state->windowId));
        // The names are empty, so panels draw from IconPixmap instead.
        if (is("IconName") || is("OverlayIconName") || is("AttentionIconName") || is("AttentionMovieName"))
            return g_variant_new_string("");
        if (is("IconPixmap"))
            return pixmaps(state->icons);
        if (is("OverlayIconPixmap") || is("AttentionIconPixmap"))
            return pixmaps({});
        // The tool tip fields are the icon name, the icon pixmaps, the title and the body text.
        // Only the title is filled.
        if (is("ToolTip"))
            return g_variant_new("(s@a(iiay)ss)", "", pixmaps({}), state->title.c_str(), "");
        if (is("ItemIsMenu"))
            return g_variant_new_boolean(FALSE);
        if (is("Menu"))
            return g_variant_new_object_path(kMenuPath);
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
        return nullptr;
    }

    // Set by the constructor before attach is posted, so bus callbacks can obtain a shared
    // pointer. It never keeps the State alive by itself.
    std::weak_ptr<State> selfRef;
};

StatusNotifierItem::StatusNotifierItem(DesktopBus& bus, std::string id, Listener listener)
    : m_bus(bus), m_state(std::make_shared<State>(bus.impl(), std::move(id), std::move(listener)))
{
    m_state->selfRef = m_state;
    // The captured shared pointer keeps the State alive until attach has run on the bus thread.
    m_bus.impl().post([state = m_state] { state->attach(state); });
}

StatusNotifierItem::~StatusNotifierItem()
{
    // This blocks until the bus thread has run the lambda, so the listener is never called once
    // the destructor returns. Lambdas posted earlier can still run after it and keep the State
    // alive, but they find no connection and no listener.
    m_bus.impl().runAndWait([this] {
        m_state->listener = nullptr;
        m_state->detach();
    });
}

void StatusNotifierItem::setTitle(const std::string& title)
{
    m_bus.impl().post([state = m_state, title] {
        state->title = title;
        state->emit("NewTitle");
        // Both signals are emitted because the tool tip repeats the title.
        state->emit("NewToolTip");
    });
}

void StatusNotifierItem::setIcons(const std::vector<Icon>& icons)
{
    m_bus.impl().post([state = m_state, icons] {
        state->icons = icons;
        // Hosts respond to NewIcon by reading IconPixmap again, and that read builds the pixmaps
        // from these icons.
        state->emit("NewIcon");
    });
}

void StatusNotifierItem::setMenu(const DesktopMenu& menu)
{
    m_bus.impl().post([state = m_state, menu] { state->menu.setMenu(menu); });
}

void StatusNotifierItem::setWindowId(std::uint64_t windowId)
{
    // No signal is emitted, so a host sees the new id only on its next property read.
    m_bus.impl().post([state = m_state, windowId] { state->windowId = windowId; });
}

void StatusNotifierItem::show(bool on)
{
    m_bus.impl().post([state = m_state, on] {
        // Repeated calls with the same value do nothing.
        if (state->shown == on)
            return;
        state->shown = on;
        // Showing takes the bus name, and registration follows once both the name and a watcher
        // exist. Hiding gives the name up, which makes the watcher drop the item.
        if (on)
            state->ownName();
        else
            state->releaseName();
    });
}

}  // namespace s::platform
