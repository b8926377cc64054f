#include "TestBus.h"
#include "platform/DesktopBus.h"
#include "platform/FileManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using s::platform::DesktopBus;
using s::testing::BusPeer;
using s::testing::PrivateBus;
using s::testing::Recorder;

TEST(FileUriTest, EncodesEveryByteButUnreservedCharactersAndSlashes)
{
    const struct {
        std::string path;
        std::string uri;
    } cases[] = {
        {"/home/anna/notes.txt", "file:///home/anna/notes.txt"},
        {"/tmp/a b/c%d#e?f", "file:///tmp/a%20b/c%25d%23e%3Ff"},
        {"/srv/M\xC3\xBCller & S\xC3\xB6hne", "file:///srv/M%C3%BCller%20%26%20S%C3%B6hne"},
        // Not UTF-8: a Latin-1 name keeps its bytes.
        {std::string("/data/caf\xE9.txt"), "file:///data/caf%E9.txt"},
        {"/x/~user_1-2.3", "file:///x/~user_1-2.3"},
        {"/new\nline", "file:///new%0Aline"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s::platform::fileUri(c.path), c.uri) << c.path;
        std::string back;
        ASSERT_TRUE(s::platform::pathOfFileUri(c.uri, back)) << c.uri;
        EXPECT_EQ(back, c.path);
    }
}

TEST(FileUriTest, ReadsOnlyLocalFileUris)
{
    std::string path;
    EXPECT_TRUE(s::platform::pathOfFileUri("FILE://localhost/tmp/x%20y", path));
    EXPECT_EQ(path, "/tmp/x y");
    for (const char* bad : {"http://host/x", "file://otherhost/x", "file:/x", "file://", "file:///x%2", "file:///x%zz",
                            "file:///x%00y", "/tmp/x"})
        EXPECT_FALSE(s::platform::pathOfFileUri(bad, path)) << bad;
}

constexpr char kFileManagerXml[] = R"xml(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>)xml";

struct ShowItemsCall {
    std::vector<std::string> uris;
    std::string startupId;
};

TEST(FileManagerTest, ShowsAllItemsInOneCall)
{
    PrivateBus privateBus;
    ASSERT_FALSE(privateBus.address().empty()) << privateBus.error();
    BusPeer fileManager(privateBus.address());
    Recorder<ShowItemsCall> calls;
    guint registration = 0;
    fileManager.run([&] {
        static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kFileManagerXml, nullptr);
        static const GDBusInterfaceVTable vtable{
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               GDBusMethodInvocation* invocation, gpointer data) {
                ShowItemsCall call;
                GVariantIter* uris = nullptr;
                const gchar* startupId = nullptr;
                g_variant_get(parameters, "(as&s)", &uris, &startupId);
                const gchar* uri = nullptr;
                while (g_variant_iter_next(uris, "&s", &uri))
                    call.uris.emplace_back(uri);
                g_variant_iter_free(uris);
                call.startupId = startupId;
                static_cast<Recorder<ShowItemsCall>*>(data)->add(call);
                g_dbus_method_invocation_return_value(invocation, nullptr);
            },
            nullptr, nullptr, {}};
        registration = g_dbus_connection_register_object(fileManager.connection(), "/org/freedesktop/FileManager1",
                                                         node->interfaces[0], &vtable, &calls, nullptr, nullptr);
    });

    auto bus = DesktopBus::open(privateBus.address());
    Recorder<bool> answers;
    // Nobody owns the name yet: the caller hears false and can open the folder instead.
    s::platform::showItemsInFileManager(*bus, {"/tmp/a"}, "", [&](bool shown) { answers.add(shown); });
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_FALSE(answers.values()[0]);

    ASSERT_TRUE(fileManager.ownName("org.freedesktop.FileManager1"));
    s::platform::showItemsInFileManager(*bus, {"/tmp/one file", std::string("/tmp/caf\xE9")}, "ostrel_TIME42",
                                        [&](bool shown) { answers.add(shown); });
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_TRUE(answers.values()[1]);
    ASSERT_EQ(calls.size(), 1u);
    const ShowItemsCall call = calls.values()[0];
    EXPECT_EQ(call.uris, (std::vector<std::string>{"file:///tmp/one%20file", "file:///tmp/caf%E9"}));
    EXPECT_EQ(call.startupId, "ostrel_TIME42");
    fileManager.run([&] { g_dbus_connection_unregister_object(fileManager.connection(), registration); });
}

TEST(FileManagerTest, WithoutABusTheAnswerIsNo)
{
    auto bus = DesktopBus::open("unix:path=/nonexistent/ostrel-test-bus");
    Recorder<bool> answers;
    s::platform::showItemsInFileManager(*bus, {"/tmp/a"}, "", [&](bool shown) { answers.add(shown); });
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_FALSE(answers.values()[0]);
}

}  // namespace
