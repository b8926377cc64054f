/*
 * Serves an application menu over D-Bus as a tree of numbered items. setMenu flattens the nested
 * menu depth-first into m_nodes, where index 0 is the root and each item's id is its index. It
 * then raises the revision and, when the menu is exported, signals LayoutUpdated. exportAt
 * registers one object: methodCall answers layout and property queries from m_nodes and turns
 * click events into calls of m_chosen with the item's command, while getProperty answers the
 * interface's fixed properties. Every id a caller sends is checked against m_nodes before it is
 * used.
 */
#include "platform/linux/desktop/DBusMenu.h"

#include <cstring>

namespace s::platform {

namespace {

constexpr char kInterface[] = "com.canonical.dbusmenu";

// The introspection data for the one registered object: its method signatures must match what
// methodCall reads with g_variant_get and what it returns.
constexpr char kIntrospection[] = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* interfaceInfo()
{
    // Parsed once, on first use, and kept for the life of the process; the XML holds a single
    // interface.
    static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node->interfaces[0];
}

// Underscores are doubled so that the panel shows them as text, not as access-key marks: "Save_As"
// becomes "Save__As".
std::string escapeMnemonics(const std::string& caption)
{
    std::string label;
    label.reserve(caption.size());
    for (char c : caption) {
        label += c;
        if (c == '_')
            label += '_';
    }
    return label;
}

// Whether the property is wanted: an empty list asks for all.
bool wanted(GVariant* names, const char* name)
{
    // A null list, as GetProperty passes, also asks for every property.
    if (names == nullptr || g_variant_n_children(names) == 0)
        return true;
    GVariantIter iter;
    g_variant_iter_init(&iter, names);
    const gchar* each = nullptr;
    while (g_variant_iter_next(&iter, "&s", &each)) {
        if (std::strcmp(each, name) == 0)
            return true;
    }
    return false;
}

void returnError(GDBusMethodInvocation* invocation, const char* message)
{
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs", message);
}

}  // namespace

bool DBusMenu::exportAt(GDBusConnection* connection, const char* path, std::string* error)
{
    // Any earlier registration is removed first, so at most one export exists at a time.
    unexport();
    static const GDBusInterfaceVTable vtable{&DBusMenu::methodCall, &DBusMenu::getProperty, nullptr, {}};
    GError* failure = nullptr;
    // The object itself is passed as user data, which is how methodCall and getProperty reach it.
    m_registration =
        g_dbus_connection_register_object(connection, path, interfaceInfo(), &vtable, this, nullptr, &failure);
    if (m_registration == 0) {
        // Without an error pointer the failure text is dropped, but it is still freed.
        if (error != nullptr)
            *error = failure != nullptr ? failure->message : "cannot export the menu";
        g_clear_error(&failure);
        return false;
    }
    m_connection = connection;
    m_path = path;
    return true;
}

void DBusMenu::unexport()
{
    // With nothing registered, this only clears the fields.
    if (m_registration != 0)
        g_dbus_connection_unregister_object(m_connection, m_registration);
    m_registration = 0;
    m_connection = nullptr;
}

void DBusMenu::setMenu(const DesktopMenu& menu)
{
    // Ids are rebuilt from scratch, so an id from the earlier menu may now name another item. The
    // revision rises so that clients fetch the layout again.
    m_nodes.clear();
    m_nodes.emplace_back();  // the root
    flatten(menu, 0);
    ++m_revision;
    if (m_registration != 0)
        g_dbus_connection_emit_signal(m_connection, nullptr, m_path.c_str(), kInterface, "LayoutUpdated",
                                      g_variant_new("(ui)", m_revision, 0), nullptr);
}

void DBusMenu::flatten(const DesktopMenu& entries, int parent)
{
    for (const DesktopMenuEntry& entry : entries) {
        // The id is taken before push_back, so it equals the new node's index. Example: items A
        // and B at the top, with B a submenu holding C, give A=1, B=2, C=3.
        const int id = static_cast<int>(m_nodes.size());
        Node node;
        node.parent = parent;
        node.kind = entry.kind;
        node.command = entry.command;
        node.label = escapeMnemonics(entry.caption);
        node.enabled = entry.enabled;
        node.mark = entry.mark;
        node.checked = entry.checked;
        m_nodes.push_back(std::move(node));
        // The parent is reached by index rather than by a kept reference, since push_back may move
        // the nodes.
        m_nodes[static_cast<std::size_t>(parent)].children.push_back(id);
        if (entry.kind == DesktopMenuEntry::Kind::Submenu)
            flatten(entry.children, id);
    }
}

GVariant* DBusMenu::properties(int id, GVariant* names) const
{
    const Node& node = m_nodes[static_cast<std::size_t>(id)];
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    // Values not wanted are still created; sinking and then releasing them frees the floating
    // value the builder would otherwise have taken.
    const auto add = [&](const char* name, GVariant* value) {
        if (wanted(names, name))
            g_variant_builder_add(&builder, "{sv}", name, value);
        else
            g_variant_unref(g_variant_ref_sink(value));
    };
    // A separator carries only its type.
    if (node.kind == DesktopMenuEntry::Kind::Separator) {
        add("type", g_variant_new_string("separator"));
        return g_variant_builder_end(&builder);
    }
    // The root, id 0, gets no label, enabled or visible property.
    if (id != 0) {
        add("label", g_variant_new_string(node.label.c_str()));
        add("enabled", g_variant_new_boolean(node.enabled));
        add("visible", g_variant_new_boolean(TRUE));
    }
    // Marked items report their toggle type, and their state as 1 or 0.
    if (node.mark != DesktopMenuEntry::Mark::None) {
        add("toggle-type", g_variant_new_string(node.mark == DesktopMenuEntry::Mark::Check ? "checkmark" : "radio"));
        add("toggle-state", g_variant_new_int32(node.checked ? 1 : 0));
    }
    if (node.kind == DesktopMenuEntry::Kind::Submenu)
        add("children-display", g_variant_new_string("submenu"));
    return g_variant_builder_end(&builder);
}

GVariant* DBusMenu::layout(int id, int depth, GVariant* names) const
{
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // A negative depth means no limit and passes down unchanged. A positive depth drops by one per
    // level, and zero stops at this node. Example: depth 1 from the root lists its direct
    // children, each with an empty children array.
    if (depth != 0) {
        for (int child : m_nodes[static_cast<std::size_t>(id)].children)
            g_variant_builder_add(&children, "v", layout(child, depth < 0 ? depth : depth - 1, names));
    }
    // The floating properties dictionary is consumed by the tuple built here.
    return g_variant_new("(i@a{sv}av)", id, properties(id, names), &children);
}

bool DBusMenu::dispatchEvent(int id, const char* eventId, std::uint32_t timestamp)
{
    // Out-of-range ids are refused; any event on a known id counts as handled.
    if (id < 0 || static_cast<std::size_t>(id) >= m_nodes.size())
        return false;
    const Node& node = m_nodes[static_cast<std::size_t>(id)];
    // Only "clicked" on an enabled plain item reaches the callback, and only when one is set;
    // other events on known ids are accepted and ignored.
    if (std::strcmp(eventId, "clicked") == 0 && node.kind == DesktopMenuEntry::Kind::Item && node.enabled &&
        m_chosen)
        m_chosen(node.command, timestamp);
    return true;
}

void DBusMenu::methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                          GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
{
    auto* self = static_cast<DBusMenu*>(data);
    // Every id from the caller passes this check before it indexes m_nodes.
    const auto known = [self](gint32 id) { return id >= 0 && static_cast<std::size_t>(id) < self->m_nodes.size(); };
    if (std::strcmp(method, "GetLayout") == 0) {
        gint32 parent = 0;
        gint32 depth = -1;
        GVariant* names = nullptr;
        g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
        // An unknown parent gets an InvalidArgs error instead of a layout.
        if (!known(parent))
            returnError(invocation, "no menu item has this id");
        else
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(u@(ia{sv}av))", self->m_revision, self->layout(parent, depth, names)));
        // names was taken out as a new reference, so it is released after the reply.
        g_variant_unref(names);
    } else if (std::strcmp(method, "GetGroupProperties") == 0) {
        GVariant* ids = nullptr;
        GVariant* names = nullptr;
        g_variant_get(parameters, "(@ai@as)", &ids, &names);
        GVariantBuilder result;
        g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
        const gsize count = g_variant_n_children(ids);
        // An empty id list means every node, ids 0 to size-1. Otherwise unknown ids are skipped
        // without an error. Example: ids [2, 99] with five nodes return properties for 2 only.
        for (gsize i = 0; i < (count == 0 ? self->m_nodes.size() : count); ++i) {
            gint32 id = static_cast<gint32>(i);
            if (count != 0)
                g_variant_get_child(ids, i, "i", &id);
            if (known(id))
                g_variant_builder_add(&result, "(i@a{sv})", id, self->properties(id, names));
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &result));
        g_variant_unref(ids);
        g_variant_unref(names);
    } else if (std::strcmp(method, "GetProperty") == 0) {
        gint32 id = 0;
        const gchar* name = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &name);
        GVariant* value = nullptr;
        if (known(id)) {
            // The properties are built without a name filter and the one asked for is looked up.
            // The lookup returns its own reference, so the whole dictionary can be freed at once.
            GVariant* all = self->properties(id, nullptr);
            value = g_variant_lookup_value(all, name, nullptr);
            g_variant_unref(g_variant_ref_sink(all));
        }
        if (value == nullptr)
            returnError(invocation, "the menu item has no such property");
        else
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        // The reply holds its own reference, so the one from the lookup is released here.
        if (value != nullptr)
            g_variant_unref(value);
    } else if (std::strcmp(method, "Event") == 0) {
        gint32 id = 0;
        const gchar* eventId = nullptr;
        GVariant* eventData = nullptr;
        guint32 timestamp = 0;
        g_variant_get(parameters, "(i&s@vu)", &id, &eventId, &eventData, &timestamp);
        // Answer first: the chosen command may take the window away, and the panel waits.
        const bool found = known(id);
        if (found)
            g_dbus_method_invocation_return_value(invocation, nullptr);
        else
            returnError(invocation, "no menu item has this id");
        if (found)
            self->dispatchEvent(id, eventId, timestamp);
        g_variant_unref(eventData);
    } else if (std::strcmp(method, "EventGroup") == 0) {
        GVariant* events = nullptr;
        g_variant_get(parameters, "(@a(isvu))", &events);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        // Known events are copied out, event names included, because the borrowed strings belong
        // to the events variant. They are dispatched only after the reply has gone, while unknown
        // ids come back as errors.
        std::vector<std::pair<gint32, std::pair<std::string, guint32>>> chosen;
        GVariantIter iter;
        g_variant_iter_init(&iter, events);
        gint32 id = 0;
        const gchar* eventId = nullptr;
        GVariant* eventData = nullptr;
        guint32 timestamp = 0;
        while (g_variant_iter_next(&iter, "(i&s@vu)", &id, &eventId, &eventData, &timestamp)) {
            if (known(id))
                chosen.push_back({id, {eventId, timestamp}});
            else
                g_variant_builder_add(&errors, "i", id);
            // Each event's data is unused but must still be released.
            g_variant_unref(eventData);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
        for (const auto& [each, event] : chosen)
            self->dispatchEvent(each, event.first.c_str(), event.second);
        g_variant_unref(events);
    } else if (std::strcmp(method, "AboutToShow") == 0) {
        // The menu is always current, so no update is ever needed before showing.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (std::strcmp(method, "AboutToShowGroup") == 0) {
        GVariant* ids = nullptr;
        g_variant_get(parameters, "(@ai)", &ids);
        GVariantBuilder updates;
        GVariantBuilder errors;
        g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        // updates stays empty; only unknown ids are reported, as errors.
        for (gsize i = 0; i < g_variant_n_children(ids); ++i) {
            gint32 id = 0;
            g_variant_get_child(ids, i, "i", &id);
            if (!known(id))
                g_variant_builder_add(&errors, "i", id);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &updates, &errors));
        g_variant_unref(ids);
    } else {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                   "no such method");
    }
}

GVariant* DBusMenu::getProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                GError** error, gpointer)
{
    // The four properties of the introspection data all have fixed values; the icon theme path is
    // an empty list.
    if (std::strcmp(property, "Version") == 0)
        return g_variant_new_uint32(3);
    if (std::strcmp(property, "TextDirection") == 0)
        return g_variant_new_string("ltr");
    if (std::strcmp(property, "Status") == 0)
        return g_variant_new_string("normal");
    if (std::strcmp(property, "IconThemePath") == 0)
        return g_variant_new_strv(nullptr, 0);
    // Any other property name fails with UnknownProperty.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
    return nullptr;
}

}  // namespace s::platform
