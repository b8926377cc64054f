/*
 * Exercises askSaveFile against a fake portal and against shell scripts named zenity and kdialog.
 * TestPortal owns the portal name on a private bus and records each SaveFile request. It replies
 * with a request handle and at once emits Response on that handle, using the code and URI set
 * earlier through respond. The fixture narrows PATH to a temporary folder; install writes scripts
 * there that log their arguments, print one line and exit with a chosen status. The tests check
 * the fallback order (portal, then zenity, then kdialog) and how each outcome maps to Chosen,
 * Cancelled or NoDialog.
 */
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "TestBus.h"
#include "platform/linux/desktop/DesktopBus.h"
#include "platform/linux/desktop/SaveFileDialog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using s::platform::DesktopBus;
using s::platform::SaveFileAnswer;
using s::platform::SaveFileRequest;
using s::testing::BusPeer;
using s::testing::PrivateBus;
using s::testing::Recorder;
using s::testing::ScopedEnvironment;
using s::testing::TempFolder;
using Status = SaveFileAnswer::Status;

// Introspection for the one method the fake serves; methodCall unpacks the in-arguments and
// answers with the object path.
constexpr char kPortalXml[] = R"xml(<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="SaveFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>)xml";

// The request as the portal saw it, taken out of the options dictionary; only the first filter's
// name and patterns are kept.
struct PortalCall {
    std::string parent;
    std::string title;
    std::string currentName;
    std::string currentFolder;
    std::string filterName;
    std::vector<std::string> patterns;
};

// The desktop portal's file chooser, answering every request with the response it is given.
class TestPortal {
public:
    // The object is registered inside m_peer.run before the name is requested, so it is already in
    // place when a client sees the name get an owner.
    explicit TestPortal(const std::string& address) : m_peer(address)
    {
        m_peer.run([this] {
            // Parsed once and kept for the whole process; every TestPortal registers the same
            // interface info.
            static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
            static const GDBusInterfaceVTable vtable{&TestPortal::methodCall, nullptr, nullptr, {}};
            m_registration = g_dbus_connection_register_object(m_peer.connection(), "/org/freedesktop/portal/desktop",
                                                               node->interfaces[0], &vtable, this, nullptr, nullptr);
        });
        m_owned = m_peer.ownName("org.freedesktop.portal.Desktop");
    }
    // Unregistered through the same peer that registered it, while m_peer still exists; members
    // are destroyed only after this body.
    ~TestPortal()
    {
        m_peer.run([this] { g_dbus_connection_unregister_object(m_peer.connection(), m_registration); });
    }
    bool owned() const { return m_owned; }
    Recorder<PortalCall>& calls() { return m_calls; }
    // Sets the answer for later SaveFile calls: a response code and, if not empty, one URI. It is
    // written inside m_peer.run rather than from the test thread directly.
    void respond(guint32 response, std::string uri)
    {
        m_peer.run([&] {
            m_response = response;
            m_uri = std::move(uri);
        });
    }

private:
    // Records the request, replies with a handle path built from the caller's unique name and
    // handle_token, then emits Response on that path to the caller alone.
    static void methodCall(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<TestPortal*>(data);
        PortalCall call;
        const gchar* parent = nullptr;
        const gchar* title = nullptr;
        GVariant* options = nullptr;
        // The &s strings are borrowed from parameters; @a{sv} takes a new reference to options,
        // which is released further down after the token has been read.
        g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
        call.parent = parent;
        call.title = title;
        const gchar* text = nullptr;
        if (g_variant_lookup(options, "current_name", "&s", &text))
            call.currentName = text;
        // current_folder is sent as a byte array, so ^&ay reads it as a borrowed C string instead
        // of &s.
        if (g_variant_lookup(options, "current_folder", "^&ay", &text))
            call.currentFolder = text;
        // Returns a new reference or null when the key is missing or has another type, which is
        // why both cases are checked before the unref below.
        GVariant* filters = g_variant_lookup_value(options, "filters", G_VARIANT_TYPE("a(sa(us))"));
        if (filters != nullptr && g_variant_n_children(filters) > 0) {
            GVariant* first = g_variant_get_child_value(filters, 0);
            GVariantIter* patterns = nullptr;
            const gchar* name = nullptr;
            g_variant_get(first, "(&sa(us))", &name, &patterns);
            call.filterName = name;
            guint32 kind = 0;
            const gchar* pattern = nullptr;
            while (g_variant_iter_next(patterns, "(u&s)", &kind, &pattern))
                call.patterns.emplace_back(pattern);
            g_variant_iter_free(patterns);
            g_variant_unref(first);
        }
        if (filters != nullptr)
            g_variant_unref(filters);
        // Used when the asker passes no handle_token, so the handle path is still well formed.
        const gchar* token = "t";
        g_variant_lookup(options, "handle_token", "&s", &token);
        // Unique names start with ':'. Skipping it and turning dots into underscores makes, for
        // example, ':1.42' into '1_42', the element used in portal request paths.
        std::string unique = sender + 1;
        for (char& c : unique) {
            if (c == '.')
                c = '_';
        }
        const std::string handle = std::string("/org/freedesktop/portal/desktop/request/") + unique + "/" + token;
        g_variant_unref(options);
        // Recorded before anything is answered: the asker may read the calls as soon as it has
        // its answer.
        self->m_calls.add(call);
        // The reply goes out before the signal, so the asker learns the handle before Response
        // arrives on it.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));

        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
        // An empty m_uri leaves out the uris key entirely, as a cancelled or failed request does.
        if (!self->m_uri.empty()) {
            const gchar* uris[] = {self->m_uri.c_str(), nullptr};
            g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, 1));
        }
        // The signal goes only to the asker, on the handle path. The tests treat code 0 as chosen,
        // 1 as cancelled and 2 as having no dialog.
        g_dbus_connection_emit_signal(connection, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(ua{sv})", self->m_response, &results), nullptr);
    }

    BusPeer m_peer;
    guint m_registration = 0;
    bool m_owned = false;
    guint32 m_response = 0;
    std::string m_uri;
    Recorder<PortalCall> m_calls;
};

// One request shared by every test, so portal options and program arguments can be compared with
// fixed strings. The folder contains a space, to show it stays one argument.
SaveFileRequest logRequest()
{
    SaveFileRequest request;
    request.title = "Save Log...";
    request.folder = "/home/anna/Documents/Ostrel Logs";
    request.fileName = "LOG-2024-01-02 03.04.05.htm";
    request.filters = {{"HTML Files", {"*.htm", "*.html"}}};
    request.parentWindow = 0x1a00003;
    return request;
}

class SaveFileDialogTest : public ::testing::Test {
protected:
    // An ASSERT failing in SetUp ends the test before any body runs, which covers a private bus
    // that could not start.
    void SetUp() override
    {
        ASSERT_FALSE(privateBus.address().empty()) << privateBus.error();
        bus = DesktopBus::open(privateBus.address());
        ASSERT_TRUE(bus->isConnected());
        // Only the test's own dialog programs can be found.
        ScopedEnvironment::set("PATH", programs.path().c_str());
    }

    // Waits for the callback. If it never comes, the failed expectation is reported and an empty
    // answer is returned, so the caller's checks fail instead of indexing an empty recorder.
    SaveFileAnswer ask(DesktopBus& on)
    {
        Recorder<SaveFileAnswer> answers;
        s::platform::askSaveFile(on, logRequest(), [&](SaveFileAnswer answer) { answers.add(std::move(answer)); });
        EXPECT_TRUE(answers.waitFor(1));
        return answers.size() == 0 ? SaveFileAnswer{} : answers.values()[0];
    }

    // A dialog program that writes its arguments to "<name>.args", prints output and ends with
    // status.
    void install(const std::string& name, const std::string& output, int status)
    {
        const std::string script = programs.path().string() + "/" + name;
        // The output is placed inside single quotes in the script, so an empty output still prints
        // one empty line. Installing under the same name again overwrites the earlier script and
        // status.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << script
                              << ".args\"\nprintf '%s\\n' '" << output << "'\nexit " << status << "\n";
        ::chmod(script.c_str(), 0755);
    }
    // Reads back one argument per line, in the order the script received them.
    std::vector<std::string> argumentsOf(const std::string& name)
    {
        std::ifstream in(programs.path().string() + "/" + name + ".args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    ScopedEnvironment environment{"PATH"};
    TempFolder programs;
    PrivateBus privateBus;
    std::unique_ptr<DesktopBus> bus;
};

// Response 0 with a URI gives Chosen and the URI decoded into a path, %20 becoming a space. The
// window id appears as 'x11:' followed by its lowercase hex without a prefix.
TEST_F(SaveFileDialogTest, ThePortalAsksAndItsAnswerBecomesAPath)
{
    TestPortal portal(privateBus.address());
    ASSERT_TRUE(portal.owned());
    portal.respond(0, "file:///home/anna/Documents/Ostrel%20Logs/mine.htm");
    const SaveFileAnswer answer = ask(*bus);
    EXPECT_EQ(answer.status, Status::Chosen);
    EXPECT_EQ(answer.path, "/home/anna/Documents/Ostrel Logs/mine.htm");
    ASSERT_EQ(portal.calls().size(), 1u);
    const PortalCall call = portal.calls().values()[0];
    EXPECT_EQ(call.parent, "x11:1a00003");
    EXPECT_EQ(call.title, "Save Log...");
    EXPECT_EQ(call.currentName, "LOG-2024-01-02 03.04.05.htm");
    EXPECT_EQ(call.currentFolder, "/home/anna/Documents/Ostrel Logs");
    EXPECT_EQ(call.filterName, "HTML Files");
    EXPECT_EQ(call.patterns, (std::vector<std::string>{"*.htm", "*.html"}));

    // Response 1 with no URI maps to Cancelled.
    portal.respond(1, "");
    EXPECT_EQ(ask(*bus).status, Status::Cancelled);
}

// Response 2 counts as no portal dialog. With no programs on PATH the answer is NoDialog; once
// zenity exists, it is asked instead.
TEST_F(SaveFileDialogTest, APortalWithoutAFileChooserLeavesItToTheInstalledPrograms)
{
    TestPortal portal(privateBus.address());
    portal.respond(2, "");
    EXPECT_EQ(ask(*bus).status, Status::NoDialog);
    install("zenity", "/tmp/chosen.htm", 0);
    const SaveFileAnswer answer = ask(*bus);
    EXPECT_EQ(answer.status, Status::Chosen);
    EXPECT_EQ(answer.path, "/tmp/chosen.htm");
}

// No portal owns the name here, so only the programs on PATH can answer.
TEST_F(SaveFileDialogTest, WithoutAPortalZenityThenKdialogAreAsked)
{
    EXPECT_EQ(ask(*bus).status, Status::NoDialog);

    // With kdialog alone, the window id goes to --attach in decimal. The start path is folder plus
    // '/' plus file name, and the filter reads 'patterns|name'.
    install("kdialog", "/tmp/from kdialog.htm", 0);
    SaveFileAnswer answer = ask(*bus);
    EXPECT_EQ(answer.status, Status::Chosen);
    EXPECT_EQ(answer.path, "/tmp/from kdialog.htm");
    EXPECT_EQ(argumentsOf("kdialog"),
              (std::vector<std::string>{"--title", "Save Log...", "--attach", std::to_string(0x1a00003),
                                        "--getsavefilename",
                                        "/home/anna/Documents/Ostrel Logs/LOG-2024-01-02 03.04.05.htm",
                                        "*.htm *.html|HTML Files"}));

    // Once zenity is installed it is asked first. It takes '='-joined options and a filter written
    // as 'name | patterns'.
    install("zenity", "/tmp/from zenity.htm", 0);
    answer = ask(*bus);
    EXPECT_EQ(answer.path, "/tmp/from zenity.htm");
    EXPECT_EQ(argumentsOf("zenity"),
              (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite", "--title=Save Log...",
                                        "--filename=/home/anna/Documents/Ostrel Logs/LOG-2024-01-02 03.04.05.htm",
                                        "--file-filter=HTML Files | *.htm *.html",
                                        "--attach=" + std::to_string(0x1a00003)}));

    // Cancelled in zenity: kdialog is not asked again.
    install("zenity", "", 1);
    EXPECT_EQ(ask(*bus).status, Status::Cancelled);
    // zenity that fails (no display): kdialog answers.
    install("zenity", "", 255);
    answer = ask(*bus);
    EXPECT_EQ(answer.status, Status::Chosen);
    // The kdialog script installed earlier is still on PATH, so its printed path is the answer.
    EXPECT_EQ(answer.path, "/tmp/from kdialog.htm");
}

// A failed connection skips the portal but not the programs; NoDialog comes only because none are
// installed yet.
TEST_F(SaveFileDialogTest, WithoutABusTheProgramsStillServe)
{
    auto none = DesktopBus::open("unix:path=/nonexistent/ostrel-test-bus");
    EXPECT_EQ(ask(*none).status, Status::NoDialog);
    install("zenity", "/tmp/x.htm", 0);
    EXPECT_EQ(ask(*none).path, "/tmp/x.htm");
}

}  // namespace
