#include "gui/list/RowSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace {

namespace lb = s::gui::listbox2;

// The set against std::set over a long random run of inserts and erases, with the rows' addresses
// from one block as a list's rows are (the table grows several times, and erasing moves rows back
// along their runs, across the table's end too).
TEST(RowSet, AgreesWithAnOrderedSetThroughInsertsErasesAndClears)
{
    alignas(64) static char block[64 * 5000];
    const auto rowAt = [](std::size_t i) { return reinterpret_cast<const lb::Record*>(block + 64 * i); };
    std::mt19937 random(5);
    lb::RowSet set;
    std::set<const lb::Record*> expected;
    for (int step = 0; step < 200000; ++step) {
        const lb::Record* row = rowAt(random() % 5000);
        switch (random() % 3) {
        case 0:
        case 1:
            ASSERT_EQ(set.insert(row), expected.insert(row).second) << step;
            break;
        case 2:
            ASSERT_EQ(set.erase(row), expected.erase(row) == 1) << step;
            break;
        }
        ASSERT_EQ(set.size(), expected.size()) << step;
        if (step % 1000 == 0) {
            for (std::size_t i = 0; i < 5000; ++i)
                ASSERT_EQ(set.contains(rowAt(i)), expected.count(rowAt(i)) == 1) << step << " " << i;
        }
        if (step == 150000) {
            set.clear();
            expected.clear();
        }
    }
    EXPECT_FALSE(set.contains(nullptr));
    EXPECT_FALSE(set.erase(nullptr));
    EXPECT_FALSE(lb::RowSet().contains(rowAt(1)));
}

}  // namespace
