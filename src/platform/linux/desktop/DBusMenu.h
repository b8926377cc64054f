#pragma once

#include "platform/linux/desktop/StatusNotifier.h"

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace s::platform {

// A menu exported on the bus under the com.canonical.dbusmenu interface, which panels read to
// show an item's menu themselves. Items get layout ids 1, 2, ... depth first (the root is 0);
// choosing an item reports its command. Used on the bus thread only.
class DBusMenu {
public:
    using Chosen = std::function<void(int command, std::uint32_t timestamp)>;

    explicit DBusMenu(Chosen chosen) : m_chosen(std::move(chosen)) { setMenu({}); }
    ~DBusMenu() { unexport(); }
    DBusMenu(const DBusMenu&) = delete;
    DBusMenu& operator=(const DBusMenu&) = delete;

    // Exports the menu at path; false with the reason in error when the path is taken.
    bool exportAt(GDBusConnection* connection, const char* path, std::string* error);
    void unexport();

    // Replaces the menu; panels are told the layout changed.
    void setMenu(const DesktopMenu& menu);
    std::uint32_t revision() const { return m_revision; }

    struct Node {
        int parent = -1;
        DesktopMenuEntry::Kind kind = DesktopMenuEntry::Kind::Submenu;
        int command = 0;
        std::string label;  // with '_' doubled, as dbusmenu reads a single '_' as a mnemonic mark
        bool enabled = true;
        DesktopMenuEntry::Mark mark = DesktopMenuEntry::Mark::None;
        bool checked = false;
        std::vector<int> children;
    };
    const std::vector<Node>& nodes() const { return m_nodes; }

private:
    void flatten(const DesktopMenu& entries, int parent);
    GVariant* properties(int id, GVariant* names) const;
    GVariant* layout(int id, int depth, GVariant* names) const;
    bool dispatchEvent(int id, const char* eventId, std::uint32_t timestamp);

    static void methodCall(GDBusConnection* connection, const gchar* sender, const gchar* path,
                           const gchar* interfaceName, const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* getProperty(GDBusConnection* connection, const gchar* sender, const gchar* path,
                                 const gchar* interfaceName, const gchar* property, GError** error, gpointer self);

    Chosen m_chosen;
    std::vector<Node> m_nodes;
    std::uint32_t m_revision = 0;
    GDBusConnection* m_connection = nullptr;
    std::string m_path;
    guint m_registration = 0;
};

}  // namespace s::platform
