/*
 * Runs a StatusNotifierItem on a private bus and inspects it from the panel's side through a
 * TestWatcher's BusPeer: its properties, its click methods and its dbusmenu export at /MenuBar.
 * The fixture opens the bus, and makeItem builds an item with a title, two icon sizes and a fixed
 * tray menu, recording every event the item raises into events. Tests call show(true) and wait for
 * the watcher to list the registered service name. The availability tests follow the order of
 * HostAvailable and HostGone events as watchers appear, lose their host, go away, or the whole bus
 * is killed; the last test runs with no bus at all.
 */
#include "TestBus.h"
#include "platform/linux/desktop/DesktopBus.h"
#include "platform/linux/desktop/StatusNotifier.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

using s::platform::DesktopBus;
using s::platform::DesktopMenu;
using s::platform::DesktopMenuEntry;
using s::platform::StatusNotifierEvent;
using s::platform::StatusNotifierItem;
using s::testing::BusPeer;
using s::testing::PrivateBus;
using s::testing::Recorder;
using s::testing::TestWatcher;
using Kind = StatusNotifierEvent::Kind;

// Builds an ordinary entry; kind is left at its default, and only command, caption, enabled state,
// mark and checked state are set.
DesktopMenuEntry menuItem(int command, std::string caption, bool enabled = true,
                          DesktopMenuEntry::Mark mark = DesktopMenuEntry::Mark::None, bool checked = false)
{
    DesktopMenuEntry entry;
    entry.command = command;
    entry.caption = std::move(caption);
    entry.enabled = enabled;
    entry.mark = mark;
    entry.checked = checked;
    return entry;
}

// Seven top-level entries, at indexes 0 to 6 as the layout test reads them: open, separator, the
// About submenu, an unchecked check entry, a disabled entry, another separator and Exit with
// command 990. The submenu holds a caption with an underscore and a checked radio entry.
DesktopMenu trayMenu()
{
    DesktopMenuEntry separator;
    separator.kind = DesktopMenuEntry::Kind::Separator;
    DesktopMenuEntry about = menuItem(0, "About");
    about.kind = DesktopMenuEntry::Kind::Submenu;
    about.children = {menuItem(10000, "Version_Information"), menuItem(201, "Radio", true, DesktopMenuEntry::Mark::Radio, true)};
    return {menuItem(900, "Open Window"), separator, about,
            menuItem(100, "Keep on Top", true, DesktopMenuEntry::Mark::Check, false), menuItem(555, "Disabled", false),
            separator, menuItem(990, "Exit")};
}

// Every pixel has the same 32-bit value, so each byte checked in the exported pixmap follows from
// 0x80FF4020 alone.
s::platform::Icon testIcon(int size)
{
    s::platform::Icon icon;
    icon.width = size;
    icon.height = size;
    icon.pixels.assign(static_cast<std::size_t>(size * size), 0x80FF4020u);
    return icon;
}

class StatusNotifierItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(privateBus.address().empty()) << privateBus.error();
        bus = DesktopBus::open(privateBus.address());
        ASSERT_TRUE(bus != nullptr);
        ASSERT_TRUE(bus->isConnected()) << bus->connectError();
    }

    // Title, icons and menu are all set before show, so the first registration already carries
    // them. The listener only records, and the waits below poll that record.
    std::unique_ptr<StatusNotifierItem> makeItem()
    {
        auto item = std::make_unique<StatusNotifierItem>(*bus, "ostrel",
                                                         [this](const StatusNotifierEvent& event) { events.add(event); });
        item->setTitle("Quillon Ostrel");
        item->setIcons({testIcon(16), testIcon(32)});
        item->setMenu(trayMenu());
        return item;
    }

    // Any event of this kind anywhere in the record satisfies the wait, earlier ones included.
    bool waitForEvent(Kind kind)
    {
        return events.waitUntil([kind](const StatusNotifierEvent& e) { return e.kind == kind; });
    }
    // Only the latest HostAvailable or HostGone counts. Activate stands for none seen yet, because
    // it never equals either kind being waited for.
    static Kind lastAvailability(const std::vector<StatusNotifierEvent>& all)
    {
        Kind last = Kind::Activate;
        for (const StatusNotifierEvent& e : all) {
            if (e.kind == Kind::HostAvailable || e.kind == Kind::HostGone)
                last = e.kind;
        }
        return last;
    }
    // Judges the whole list rather than one event, so a HostAvailable seen before a later HostGone
    // cannot end a wait for HostAvailable.
    bool waitForAvailability(Kind kind)
    {
        return events.waitUntilAll([kind](const std::vector<StatusNotifierEvent>& all) { return lastAvailability(all) == kind; });
    }

    PrivateBus privateBus;
    std::unique_ptr<DesktopBus> bus;
    Recorder<StatusNotifierEvent> events;
};

TEST_F(StatusNotifierItemTest, RegistersWithTheWatcherAndShowsTitleIconAndMenu)
{
    TestWatcher watcher(privateBus.address(), true);
    ASSERT_TRUE(watcher.owned());
    auto item = makeItem();
    item->show(true);
    ASSERT_TRUE(watcher.items().waitFor(1));
    const std::string service = watcher.items().values()[0];
    // rfind at position 0 checks only the prefix: the well-known name, the process id and a dash,
    // followed by a part that is not checked here.
    EXPECT_EQ(service.rfind("org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-", 0), 0u) << service;
    ASSERT_TRUE(waitForEvent(Kind::HostAvailable));

    // GetAll replies with a one-element tuple whose child 0 is the property dictionary.
    GVariant* all = watcher.peer().call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll",
                                        g_variant_new("(s)", "org.kde.StatusNotifierItem"));
    ASSERT_NE(all, nullptr);
    GVariant* properties = g_variant_get_child_value(all, 0);
    const auto text = [&](const char* name) {
        const gchar* value = nullptr;
        return g_variant_lookup(properties, name, "&s", &value) ? std::string(value) : std::string("<none>");
    };
    EXPECT_EQ(text("Id"), "ostrel");
    EXPECT_EQ(text("Title"), "Quillon Ostrel");
    EXPECT_EQ(text("Status"), "Active");
    EXPECT_EQ(text("Category"), "ApplicationStatus");
    const gchar* menuPath = nullptr;
    ASSERT_TRUE(g_variant_lookup(properties, "Menu", "&o", &menuPath));
    EXPECT_STREQ(menuPath, "/MenuBar");
    // Starts as TRUE so that the check below fails unless the item really sends false.
    gboolean itemIsMenu = TRUE;
    ASSERT_TRUE(g_variant_lookup(properties, "ItemIsMenu", "b", &itemIsMenu));
    EXPECT_FALSE(itemIsMenu);

    // ToolTip is (icon name, icon pixmaps, title, text); child 2 is the title.
    GVariant* tooltip = g_variant_lookup_value(properties, "ToolTip", G_VARIANT_TYPE("(sa(iiay)ss)"));
    ASSERT_NE(tooltip, nullptr);
    const gchar* tipTitle = nullptr;
    g_variant_get_child(tooltip, 2, "&s", &tipTitle);
    EXPECT_STREQ(tipTitle, "Quillon Ostrel");
    g_variant_unref(tooltip);

    // Pixmaps are ARGB32 in network byte order, one per size.
    GVariant* pixmaps = g_variant_lookup_value(properties, "IconPixmap", G_VARIANT_TYPE("a(iiay)"));
    ASSERT_NE(pixmaps, nullptr);
    ASSERT_EQ(g_variant_n_children(pixmaps), 2u);
    gint32 width = 0;
    gint32 height = 0;
    GVariant* bytes = nullptr;
    // Child 1 is the second icon given, 32 by 32, so the pixmaps keep the order of setIcons.
    g_variant_get_child(pixmaps, 1, "(ii@ay)", &width, &height, &bytes);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    gsize size = 0;
    const auto* data = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &size, 1));
    ASSERT_EQ(size, 32u * 32u * 4u);
    // Read most significant byte first, 0x80FF4020 gives 0x80, 0xFF, 0x40, 0x20.
    EXPECT_EQ(data[0], 0x80);
    EXPECT_EQ(data[1], 0xFF);
    EXPECT_EQ(data[2], 0x40);
    EXPECT_EQ(data[3], 0x20);
    g_variant_unref(bytes);
    g_variant_unref(pixmaps);
    g_variant_unref(properties);
    g_variant_unref(all);
}

TEST_F(StatusNotifierItemTest, ClicksFromThePanelReachTheListenerWithTheirTokens)
{
    TestWatcher watcher(privateBus.address(), true);
    auto item = makeItem();
    item->show(true);
    ASSERT_TRUE(watcher.items().waitFor(1));
    const std::string service = watcher.items().values()[0];
    const auto invoke = [&](const char* method, GVariant* parameters) {
        std::string error;
        GVariant* reply = watcher.peer().call(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", method,
                                              parameters, &error);
        ASSERT_NE(reply, nullptr) << method << ": " << error;
        g_variant_unref(reply);
    };
    // The token is sent as its own call just before Activate.
    invoke("ProvideXdgActivationToken", g_variant_new("(s)", "token-1"));
    invoke("Activate", g_variant_new("(ii)", 100, 200));
    invoke("SecondaryActivate", g_variant_new("(ii)", 101, 201));
    invoke("ContextMenu", g_variant_new("(ii)", 102, 202));
    // Scroll is sent too, but the filter below keeps only the three click kinds.
    invoke("Scroll", g_variant_new("(is)", 1, "vertical"));
    // ContextMenu is the last click sent and the calls come from one connection in order, so once
    // it is seen the earlier clicks have been recorded too.
    ASSERT_TRUE(events.waitUntil([](const StatusNotifierEvent& e) { return e.kind == Kind::ContextMenu; }));
    std::vector<StatusNotifierEvent> clicks;
    for (const StatusNotifierEvent& e : events.values()) {
        if (e.kind == Kind::Activate || e.kind == Kind::SecondaryActivate || e.kind == Kind::ContextMenu)
            clicks.push_back(e);
    }
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[0].kind, Kind::Activate);
    EXPECT_EQ(clicks[0].x, 100);
    EXPECT_EQ(clicks[0].y, 200);
    // The token serves the action that follows it, and only that one.
    EXPECT_EQ(clicks[0].activationToken, "token-1");
    EXPECT_EQ(clicks[1].kind, Kind::SecondaryActivate);
    EXPECT_EQ(clicks[1].activationToken, "");
    EXPECT_EQ(clicks[2].kind, Kind::ContextMenu);
    EXPECT_EQ(clicks[2].x, 102);
}

// The menu the panel reads: its layout as dbusmenu gives it, and choosing an item.
TEST_F(StatusNotifierItemTest, ExportsTheMenuAndReportsTheChosenCommand)
{
    TestWatcher watcher(privateBus.address(), true);
    auto item = makeItem();
    item->show(true);
    ASSERT_TRUE(watcher.items().waitFor(1));
    const std::string service = watcher.items().values()[0];
    BusPeer& panel = watcher.peer();

    // Parent 0 is the root, depth -1 asks for the whole tree, and an empty property list asks for
    // every property.
    GVariant* reply = panel.call(service, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                 g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    ASSERT_NE(reply, nullptr);
    guint32 revision = 0;
    GVariant* root = nullptr;
    // The reply is the layout revision and the root node; the root's third field holds the
    // children, each boxed in a variant.
    g_variant_get(reply, "(u@(ia{sv}av))", &revision, &root);
    GVariant* children = g_variant_get_child_value(root, 2);
    ASSERT_EQ(g_variant_n_children(children), 7u);
    struct Seen {
        int id;
        std::string label;
        std::string type;
        std::string toggleType;
        int toggleState;
        bool enabled;
        std::string display;
        std::size_t children;
    };
    // The defaults follow dbusmenu's, so a missing property reads as its default value. describe
    // takes ownership of boxed and releases it together with what it unpacked.
    const auto describe = [](GVariant* boxed) {
        GVariant* node = g_variant_get_variant(boxed);
        Seen seen{0, "", "standard", "", -1, true, "", 0};
        GVariant* props = nullptr;
        GVariant* kids = nullptr;
        g_variant_get(node, "(i@a{sv}@av)", &seen.id, &props, &kids);
        const gchar* value = nullptr;
        if (g_variant_lookup(props, "label", "&s", &value))
            seen.label = value;
        if (g_variant_lookup(props, "type", "&s", &value))
            seen.type = value;
        if (g_variant_lookup(props, "toggle-type", "&s", &value))
            seen.toggleType = value;
        if (g_variant_lookup(props, "children-display", "&s", &value))
            seen.display = value;
        gint32 state = -1;
        if (g_variant_lookup(props, "toggle-state", "i", &state))
            seen.toggleState = state;
        gboolean enabled = TRUE;
        if (g_variant_lookup(props, "enabled", "b", &enabled))
            seen.enabled = enabled != FALSE;
        seen.children = g_variant_n_children(kids);
        g_variant_unref(props);
        g_variant_unref(kids);
        g_variant_unref(node);
        g_variant_unref(boxed);
        return seen;
    };
    std::vector<Seen> seen;
    for (gsize i = 0; i < g_variant_n_children(children); ++i)
        seen.push_back(describe(g_variant_get_child_value(children, i)));
    EXPECT_EQ(seen[0].label, "Open Window");
    EXPECT_EQ(seen[1].type, "separator");
    EXPECT_EQ(seen[2].label, "About");
    EXPECT_EQ(seen[2].display, "submenu");
    EXPECT_EQ(seen[2].children, 2u);
    EXPECT_EQ(seen[3].toggleType, "checkmark");
    // An unchecked check entry reports state 0; the radio entry below, checked, reports 1.
    EXPECT_EQ(seen[3].toggleState, 0);
    EXPECT_FALSE(seen[4].enabled);
    EXPECT_EQ(seen[6].label, "Exit");

    // The submenu's items: an underscore is doubled (a single one marks a mnemonic), the radio
    // mark is set.
    GVariant* about = g_variant_get_child_value(children, 2);
    GVariant* aboutNode = g_variant_get_variant(about);
    GVariant* aboutKids = g_variant_get_child_value(aboutNode, 2);
    const Seen version = describe(g_variant_get_child_value(aboutKids, 0));
    const Seen radio = describe(g_variant_get_child_value(aboutKids, 1));
    EXPECT_EQ(version.label, "Version__Information");
    EXPECT_EQ(radio.toggleType, "radio");
    EXPECT_EQ(radio.toggleState, 1);
    g_variant_unref(aboutKids);
    g_variant_unref(aboutNode);
    g_variant_unref(about);

    // A depth of 1 gives the top level without grandchildren; asked properties only.
    GVariant* shallow = panel.call(service, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                   g_variant_new("(ii^as)", 0, 1, std::vector<const char*>{"label", nullptr}.data()));
    ASSERT_NE(shallow, nullptr);
    GVariant* shallowRoot = g_variant_get_child_value(shallow, 1);
    GVariant* shallowKids = g_variant_get_child_value(shallowRoot, 2);
    const Seen shallowAbout = describe(g_variant_get_child_value(shallowKids, 2));
    EXPECT_EQ(shallowAbout.children, 0u);
    EXPECT_EQ(shallowAbout.display, "");
    EXPECT_EQ(shallowAbout.label, "About");
    g_variant_unref(shallowKids);
    g_variant_unref(shallowRoot);
    g_variant_unref(shallow);

    // Clicks: the exit item reports its command with the panel's time stamp; a disabled item, a
    // separator and a submenu report nothing; an unknown id is an error.
    const auto click = [&](int id, guint32 timestamp, std::string* error = nullptr) {
        GVariant* answer = panel.call(service, "/MenuBar", "com.canonical.dbusmenu", "Event",
                                      g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), timestamp), error);
        if (answer != nullptr)
            g_variant_unref(answer);
        return answer != nullptr;
    };
    // Calls for a disabled entry, a separator and a submenu succeed at the bus level and produce
    // no command; only the unknown id comes back as an error.
    EXPECT_TRUE(click(seen[4].id, 1));
    EXPECT_TRUE(click(seen[1].id, 2));
    EXPECT_TRUE(click(seen[2].id, 3));
    std::string error;
    EXPECT_FALSE(click(9999, 4, &error));
    EXPECT_TRUE(click(seen[6].id, 4242));
    ASSERT_TRUE(events.waitUntil([](const StatusNotifierEvent& e) { return e.kind == Kind::MenuCommand; }));
    std::vector<StatusNotifierEvent> commands;
    for (const StatusNotifierEvent& e : events.values()) {
        if (e.kind == Kind::MenuCommand)
            commands.push_back(e);
    }
    // Only the Exit click became a command, and it carries the timestamp that came with it rather
    // than one of its own.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, 990);
    EXPECT_EQ(commands[0].timestamp, 4242u);

    // A new menu is announced with the next revision.
    Recorder<guint32> updates;
    guint subscription = 0;
    // Subscribed inside panel.run, where the peer's connection is used; the callback records only
    // the new revision.
    panel.run([&] {
        subscription = g_dbus_connection_signal_subscribe(
            panel.connection(), nullptr, "com.canonical.dbusmenu", "LayoutUpdated", "/MenuBar", nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer data) {
                guint32 next = 0;
                gint32 parent = 0;
                g_variant_get(parameters, "(ui)", &next, &parent);
                static_cast<Recorder<guint32>*>(data)->add(next);
            },
            &updates, nullptr);
    });
    // The subscription's match rule reaches the bus before the item's signal can.
    g_variant_unref(panel.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", nullptr));
    // The signal's revision must be exactly one past the revision GetLayout reported.
    item->setMenu({menuItem(1, "Only")});
    ASSERT_TRUE(updates.waitFor(1));
    EXPECT_EQ(updates.values()[0], revision + 1);
    // Unsubscribed before updates leaves scope, because the callback holds its address.
    panel.run([&] { g_dbus_connection_signal_unsubscribe(panel.connection(), subscription); });

    g_variant_unref(children);
    g_variant_unref(root);
    g_variant_unref(reply);
}

// The panel restarts: its new watcher gets the item again.
TEST_F(StatusNotifierItemTest, RegistersAgainWhenANewWatcherTakesOver)
{
    auto watcher = std::make_unique<TestWatcher>(privateBus.address(), true);
    auto item = makeItem();
    item->show(true);
    ASSERT_TRUE(watcher->items().waitFor(1));
    ASSERT_TRUE(waitForEvent(Kind::HostAvailable));
    // Destroying the watcher releases its name, and the item must answer with HostGone.
    watcher.reset();
    ASSERT_TRUE(waitForAvailability(Kind::HostGone));

    // The item registers with the new watcher without the test calling show again.
    TestWatcher next(privateBus.address(), true);
    ASSERT_TRUE(next.owned());
    ASSERT_TRUE(next.items().waitFor(1));
    ASSERT_TRUE(waitForAvailability(Kind::HostAvailable));
}

TEST_F(StatusNotifierItemTest, AvailabilityFollowsTheWatcherAndItsHost)
{
    auto item = makeItem();
    item->show(true);
    // No watcher: the listener hears so at once, and nothing waits for one.
    ASSERT_TRUE(waitForEvent(Kind::HostGone));
    // Exactly one event: HostGone, with nothing further while no watcher exists.
    EXPECT_EQ(events.size(), 1u);

    // A watcher without a host (no panel shows items yet) takes the item but is no tray.
    TestWatcher watcher(privateBus.address(), false);
    ASSERT_TRUE(watcher.items().waitFor(1));
    // A round trip through the bus lets the watcher's pending signals arrive before checking that
    // availability is still HostGone.
    g_variant_unref(watcher.peer().call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "GetId", nullptr));
    EXPECT_EQ(lastAvailability(events.values()), Kind::HostGone);
    // Availability now follows the host flag in both directions while the watcher itself stays.
    watcher.setHostRegistered(true);
    ASSERT_TRUE(waitForAvailability(Kind::HostAvailable));
    watcher.setHostRegistered(false);
    ASSERT_TRUE(waitForAvailability(Kind::HostGone));
}

TEST_F(StatusNotifierItemTest, HidingTakesTheItemOffTheBus)
{
    TestWatcher watcher(privateBus.address(), true);
    auto item = makeItem();
    item->show(true);
    ASSERT_TRUE(watcher.items().waitFor(1));
    const std::string service = watcher.items().values()[0];
    EXPECT_TRUE(watcher.peer().hasOwner(service));
    item->show(false);
    // Polls up to 500 times 10 ms, about five seconds, for the name to be released.
    for (int i = 0; i < 500 && watcher.peer().hasOwner(service); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(watcher.peer().hasOwner(service));
    // Shown again under a new name, so a watcher that remembers the old one cannot confuse them.
    item->show(true);
    ASSERT_TRUE(watcher.items().waitFor(2));
    EXPECT_NE(watcher.items().values()[1], service);
}

TEST_F(StatusNotifierItemTest, ABusThatGoesAwayLeavesNoTray)
{
    TestWatcher watcher(privateBus.address(), true);
    auto item = makeItem();
    item->show(true);
    ASSERT_TRUE(waitForEvent(Kind::HostAvailable));
    // With the bus ended, the item has to report HostGone on its own, since no watcher can tell
    // it.
    privateBus.kill();
    ASSERT_TRUE(waitForAvailability(Kind::HostGone));
    // Changes after the loss are taken and dropped.
    item->setTitle("after");
    item->show(false);
    // No assertion: these calls only need to return after the connection is lost.
    item->show(true);
}

TEST(StatusNotifierItemWithoutBusTest, SaysThereIsNoTrayAndIgnoresChanges)
{
    auto bus = DesktopBus::open("unix:path=/nonexistent/ostrel-test-bus");
    ASSERT_TRUE(bus != nullptr);
    EXPECT_FALSE(bus->isConnected());
    // A failed connection leaves an error text behind.
    EXPECT_FALSE(bus->connectError().empty());
    Recorder<StatusNotifierEvent> events;
    {
        // Scoped so the item is destroyed before the final count; destroying it must not add an
        // event.
        StatusNotifierItem item(*bus, "ostrel", [&](const StatusNotifierEvent& e) { events.add(e); });
        item.setTitle("x");
        item.setMenu(trayMenu());
        item.show(true);
        ASSERT_TRUE(events.waitFor(1));
        EXPECT_EQ(events.values()[0].kind, Kind::HostGone);
    }
    EXPECT_EQ(events.size(), 1u);
}

}  // namespace
