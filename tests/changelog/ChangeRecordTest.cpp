#include "ChangeLogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
