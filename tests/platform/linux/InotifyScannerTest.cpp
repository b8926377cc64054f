#include "platform/linux/InotifyScanner.h"

#include "platform/ChangeRecords.h"
#include "platform/linux/ChangeOutput.h"
#include "platform/linux/InotifyWatches.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using s::platform::ChangeRecordHeader;
using s::platform::kChangeAdded;
using s::platform::kChangeRecordHeaderSize;
using s::platform::linux_impl::ChangeOutput;
using s::platform::linux_impl::InotifyScanner;
using s::platform::linux_impl::InotifyWatches;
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

}  // namespace
