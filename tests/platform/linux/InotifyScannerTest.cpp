#include "platform/linux/InotifyScanner.h"

#include "platform/ChangeRecords.h"
#include "platform/linux/ChangeOutput.h"
#include "platform/linux/InotifyWatches.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using s::platform::ChangeRecordHeader;
using s::platform::kChangeAdded;
using s::platform::kChangeRecordHeaderSize;
using s::platform::linux_impl::ChangeOutput;
using s::platform::linux_impl::InotifyScanner;
using s::platform::linux_impl::InotifyWatches;
using s::platform::linux_impl::LossWindow;
using Node = InotifyWatches::Node;
using Mode = InotifyScanner::Mode;
namespace fs = std::filesystem;

// A scanner over a real tree, its records gathered from the output.
class InotifyScannerTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_dir.path() / "p/d/s");
        std::ofstream(m_dir.path() / "p/d/f") << "x";
        std::ofstream(m_dir.path() / "p/d/s/g") << "y";
        ASSERT_EQ(m_watches.open(), 0);
        m_output.begin(m_buffer.data(), m_buffer.size());
    }

    void runAll()
    {
        for (int pass = 0; pass < 100 && m_scanner.busy(); ++pass) {
            m_scanner.runNewDirectories(2048, false);
            m_scanner.runRest(2048, false);
        }
        ASSERT_FALSE(m_scanner.busy());
    }

    // Watches the directory at name below parent and gives it a node there, as the events do
    // for a directory whose creation they read.
    Node* attach(Node* parent, const std::string& name)
    {
        auto& tree = m_watches.tree();
        std::string relative;
        tree.relativePath(parent, relative);
        const int directory = m_watches.openDirectory(relative.empty() ? name : relative + "/" + name, false);
        EXPECT_GE(directory, 0) << name;
        const InotifyWatches::Watch watch = m_watches.watch(directory, relative, name);
        ::close(directory);
        EXPECT_EQ(watch.outcome, InotifyWatches::Outcome::New) << name;
        std::vector<int> forgotten;
        return tree.add(watch.key, parent, name, watch.inode, forgotten);
    }

    std::uint64_t inodeOf(const std::string& relative) const
    {
        struct stat attributes {};
        EXPECT_EQ(::stat((m_dir.path() / relative).c_str(), &attributes), 0) << relative;
        return attributes.st_ino;
    }

    // The names of the additions written so far.
    std::multiset<std::string> added() const
    {
        std::multiset<std::string> names;
        for (std::size_t at = 0; at + kChangeRecordHeaderSize <= m_output.bytes();) {
            ChangeRecordHeader header{};
            std::memcpy(&header, m_buffer.data() + at, sizeof header);
            if (header.action == kChangeAdded)
                names.emplace(reinterpret_cast<const char*>(m_buffer.data() + at + kChangeRecordHeaderSize),
                              header.nameLength);
            if (header.nextEntryOffset == 0)
                break;
            at += header.nextEntryOffset;
        }
        return names;
    }

    s::testing::TempFolder m_dir;
    ChangeOutput m_output;
    InotifyWatches m_watches{fs::canonical(m_dir.path()).string(), m_output};
    InotifyScanner m_scanner{m_watches, m_output};
    std::vector<std::byte> m_buffer = std::vector<std::byte>(64 * 1024);
};

TEST_F(InotifyScannerTest, ADirectoryASilentScanFoundFirstIsReadAgainWithAllBelowItOnceItTurnsOutNew)
{
    m_scanner.queue({m_watches.tree().top()->key, Mode::Silent, nullptr, 0});
    runAll();
    EXPECT_TRUE(added().empty());
    auto& tree = m_watches.tree();
    InotifyWatches::Node* p = tree.child(tree.top(), "p");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->foundSilently);
    ASSERT_NE(tree.child(p, "d"), nullptr);
    ASSERT_NE(tree.child(tree.child(p, "d"), "s"), nullptr);

    // Its creation is read now: whatever the silent scan found below it is new as well.
    m_scanner.readAgain(*p);
    runAll();
    EXPECT_EQ(added(), (std::multiset<std::string>{"p/d", "p/d/f", "p/d/s", "p/d/s/g"}));
    EXPECT_FALSE(p->foundSilently);
    EXPECT_FALSE(tree.child(tree.child(p, "d"), "s")->foundSilently);

    // Read again, nothing new is reported twice.
    m_scanner.readAgain(*p);
    runAll();
    EXPECT_EQ(added().size(), 4u);
}

// The look at the whole tree can come to a name after the directory that had it was renamed
// and another one made there, before the events that say so are read.
TEST_F(InotifyScannerTest, AScanAheadOfTheEventsLeavesARenamedDirectoryWhereTheyWillMoveIt)
{
    auto& tree = m_watches.tree();
    // p's creation was read and p is read: its subdirectory d is queued, not read yet.
    Node* p = attach(tree.top(), "p");
    m_scanner.queue({p->key, Mode::ReportAll, nullptr, 0});
    m_scanner.runNewDirectories(3, false);
    ASSERT_EQ(added(), (std::multiset<std::string>{"p/d"}));
    Node* d = tree.child(p, "d");
    ASSERT_NE(d, nullptr);

    // p is renamed and a new p made; the first look at the tree passes by before either is read.
    fs::rename(m_dir.path() / "p", m_dir.path() / "q");
    fs::create_directory(m_dir.path() / "p");
    m_scanner.queue({tree.top()->key, Mode::Silent, nullptr, 0});
    m_scanner.runRest(2048, false);
    ASSERT_EQ(tree.find(p->key), p) << "a directory only renamed was dropped";
    EXPECT_EQ(tree.child(tree.top(), "p"), p);
    ASSERT_EQ(tree.find(d->key), d);

    // The rename is read: p's node moves, and what was queued below it is read there.
    std::vector<int> forgotten;
    tree.move(p, tree.top(), "q", forgotten);
    EXPECT_TRUE(forgotten.empty());
    runAll();
    EXPECT_EQ(added(), (std::multiset<std::string>{"p/d", "q/d/f", "q/d/s", "q/d/s/g"}));
    // The new p comes with its own creation event.
    EXPECT_EQ(tree.child(tree.top(), "p"), nullptr);
}

// Where no event will tell that a name changed hands, the listing is believed instead.
TEST_F(InotifyScannerTest, ANameThatLeadsToAnotherDirectoryThanItsNodeIsTakenOnlyWhereNoEventWillTell)
{
    struct Case {
        const char* what;
        Mode mode;
        bool childrenStale;
        bool replaced;
    };
    const Case cases[] = {
        {"the first look", Mode::Silent, false, false},
        {"a new directory's scan", Mode::ReportAll, false, false},
        {"a directory back from outside the tree", Mode::Silent, true, true},
        {"the look after a loss", Mode::Recover, false, true},
    };
    auto& tree = m_watches.tree();
    auto window = std::make_shared<LossWindow>();
    window->until = INT64_MAX;
    window->seen.sort();
    int number = 0;
    for (const Case& c : cases) {
        const std::string folder = "c" + std::to_string(number++);
        fs::create_directories(m_dir.path() / folder / "x");
        Node* parent = attach(tree.top(), folder);
        Node* old = attach(parent, "x");
        const int oldKey = old->key;
        fs::rename(m_dir.path() / folder / "x", m_dir.path() / folder / "y");
        fs::create_directory(m_dir.path() / folder / "x");

        m_scanner.queue({parent->key, c.mode, c.mode == Mode::Recover ? window : nullptr, 0, c.childrenStale});
        runAll();
        const Node* there = tree.child(parent, "x");
        ASSERT_NE(there, nullptr) << c.what;
        if (c.replaced) {
            EXPECT_EQ(there->inode, inodeOf(folder + "/x")) << c.what;
        } else {
            EXPECT_EQ(there->key, oldKey) << c.what;
            EXPECT_EQ(tree.child(parent, "y"), nullptr) << c.what;
        }
    }
}

}  // namespace
