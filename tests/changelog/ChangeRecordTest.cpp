#include "ChangeLogTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace changelog_test;

// A row that reads its record when it is given back, as the list's thread may until the row has
// left the list.
class ReadingRow final : public s::thread::IPoolable {
public:
    ReadingRow(const fa::Change& change, std::string& seen) : m_change(change), m_seen(seen) {}
    void recycle() override
    {
        m_seen = m_change.getFullPath();
        delete this;
    }
    void reset() override {}

private:
    const fa::Change& m_change;
    std::string& m_seen;
};

TEST(ChangeRecord, ItsRowGoesBackBeforeTheRecordForgetsItsPath)
{
    std::string seen;
    fa::Change* change = recordOf(fa::ChangeKind::Created, "/d/file.txt");
    change->setRow(new ReadingRow(*change, seen));
    change->recycle();
    EXPECT_EQ(seen, "/d/file.txt");
}

TEST(ChangeRecord, PartsOutsideThePathLeaveNameAndFolderEmpty)
{
    struct Case {
        fa::PathParts parts;
        std::string_view name;
        std::string_view folder;
    };
    const std::string path = "/d/file.txt";
    const Case cases[] = {
        {{2, 3, 8, 4}, "file.txt", "/d"},
        {{2, 3, 9, 4}, "", ""},         // the name runs past the end
        {{2, 3, SIZE_MAX, 4}, "", ""},  // so far that offset + length wraps
        {{2, 12, 0, 0}, "", ""},        // the name starts past the end
        {{12, 3, 8, 4}, "", ""},        // the folder is longer than the path
    };
    for (const Case& c : cases) {
        fa::Change* change = s::thread::take<fa::Change>();
        change->setPath(path, c.parts, ".txt");
        EXPECT_EQ(change->getFullPath(), path);
        EXPECT_EQ(change->getName(), c.name) << c.parts.nameLength;
        EXPECT_EQ(change->getFolder(), c.folder) << c.parts.folderLength;
        EXPECT_EQ(change->getExtension(), ".txt");
        s::thread::giveBack(change);
    }
}

}  // namespace
