/*
 * Checks both directions of the path/URI conversion, and checks that showItemsInFileManager sends
 * paths to whatever owns the file-manager name on a private bus. Each URI case runs fileUri
 * forward and then pathOfFileUri back. The bus tests first call with no owner, then let a BusPeer
 * take the name with a TestFileManager recording calls, and compare the callback's answer with
 * what was recorded. The last test opens an address with no bus behind it.
 */
#include "TestBus.h"
#include "platform/linux/desktop/DesktopBus.h"
#include "platform/linux/desktop/FileManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using s::platform::DesktopBus;
using s::testing::BusPeer;
using s::testing::PrivateBus;
using s::testing::Recorder;

// Each case is checked both ways: the path must produce the expected URI, and decoding that URI
// must give the path back byte for byte. So every escape has to be reversible, including bytes
// that are not valid UTF-8.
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

// The scheme is matched without regard to case, and the host may be empty or localhost. The
// rejected forms are another scheme, another host, too few slashes, an empty path, a truncated or
// non-hex escape, an escaped NUL byte and a bare path.
TEST(FileUriTest, ReadsOnlyLocalFileUris)
{
    std::string path;
    EXPECT_TRUE(s::platform::pathOfFileUri("FILE://localhost/tmp/x%20y", path));
    EXPECT_EQ(path, "/tmp/x y");
    for (const char* bad : {"http://host/x", "file://otherhost/x", "file:/x", "file://", "file:///x%2", "file:///x%zz",
                            "file:///x%00y", "/tmp/x"})
        EXPECT_FALSE(s::platform::pathOfFileUri(bad, path)) << bad;
}

TEST(FileManagerTest, ShowsAllItemsInOneCall)
{
    PrivateBus privateBus;
    ASSERT_FALSE(privateBus.address().empty()) << privateBus.error();
    BusPeer fileManager(privateBus.address());
    s::testing::TestFileManager manager(fileManager);
    Recorder<s::testing::ShowItemsCall>& calls = manager.calls;

    auto bus = DesktopBus::open(privateBus.address());
    Recorder<bool> answers;
    // Nobody owns the name yet: the caller hears false and can open the folder instead.
    s::platform::showItemsInFileManager(*bus, {"/tmp/a"}, "", [&](bool shown) { answers.add(shown); });
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_FALSE(answers.values()[0]);

    // With the name owned, the second request reaches the TestFileManager instead of failing at
    // once.
    ASSERT_TRUE(fileManager.ownName("org.freedesktop.FileManager1"));
    s::platform::showItemsInFileManager(*bus, {"/tmp/one file", std::string("/tmp/caf\xE9")}, "ostrel_TIME42",
                                        [&](bool shown) { answers.add(shown); });
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_TRUE(answers.values()[1]);
    // Both paths travel in a single call rather than one call per path, and the startup id is
    // passed through unchanged.
    ASSERT_EQ(calls.size(), 1u);
    const s::testing::ShowItemsCall call = calls.values()[0];
    EXPECT_EQ(call.uris, (std::vector<std::string>{"file:///tmp/one%20file", "file:///tmp/caf%E9"}));
    EXPECT_EQ(call.startupId, "ostrel_TIME42");
}

TEST(FileManagerTest, WithoutABusTheAnswerIsNo)
{
    // Nothing listens at this address, yet the callback still runs, so a caller waiting on it is
    // released with false.
    auto bus = DesktopBus::open("unix:path=/nonexistent/ostrel-test-bus");
    Recorder<bool> answers;
    s::platform::showItemsInFileManager(*bus, {"/tmp/a"}, "", [&](bool shown) { answers.add(shown); });
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_FALSE(answers.values()[0]);
}

}  // namespace
