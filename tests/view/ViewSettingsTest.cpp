/*
 * Checks how view settings are read from and written to a settings store kept in a temporary XML
 * file: the refresh period, the log limit, the menu tables of value choices and the column order.
 * Tests that touch settings open a store on a fresh temporary folder and map data under one base
 * key, so nothing carries over between tests. Values out of range are clamped or fall back to a
 * default rather than rejected. A damaged column order is read as empty and reported once through
 * the store's message callback.
 */
#include "settings/RegMappedData.h"
#include "settings/RegistryStore.h"
#include "support/TempFolder.h"
#include "view/ViewSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;

// kView holds the refresh and limit values; kOrder holds the column order as one value per
// position ("_0", "_1", …) plus a "length" value.
constexpr const char* kBase = "Software\\Quillon\\Quillon Ostrel\\SaveData";
constexpr const char* kView = "MainWindow\\View";
constexpr const char* kOrder = "MainWindow\\ChangesColumnOrder";

TEST(ViewSettings, StoredPeriodPicksItsItemAndAnyOtherMeansOneSecond)
{
    // Only values found in the refresh table select their own item and period; anything else, such
    // as 750, 999, 0, -1 or INT_MAX, gives item 2 and 1000 ms.
    const struct {
        int stored;
        int item;
        int period;
    } cases[] = {
        {1, 0, 1},          {500, 1, 500},       {1000, 2, 1000},    {2000, 3, 2000},   {300000, 9, 300000},
        {750, 2, 1000},     {0, 2, 1000},        {-1, 2, 1000},      {999, 2, 1000},    {INT_MAX, 2, 1000},
    };
    s::testing::TempFolder folder;
    s::reg::win::RegistryStore store(folder.file("settings.xml"));
    const auto settings = s::reg::MappedData::open(store, kBase);
    for (const auto& c : cases) {
        EXPECT_EQ(fa::refreshChoiceOf(c.stored), c.item) << c.stored;
        ASSERT_TRUE(settings->setS32(kView, fa::kRefreshFrequencyKey, c.stored));
        EXPECT_EQ(fa::readRefreshPeriod(*settings, kView), c.period) << c.stored;
        EXPECT_EQ(settings->getS32(kView, fa::kRefreshFrequencyKey, 0), c.stored) << "the stored value stays";
    }
    // A missing value reads as 1000, the same default an unlisted value gets.
    settings->removeValue(kView, fa::kRefreshFrequencyKey);
    EXPECT_EQ(fa::readRefreshPeriod(*settings, kView), 1000);
}

TEST(ViewSettings, StoredLimitIsClampedAndChecksOnlyAMenuValue)
{
    // limit is the stored value clamped to 100..20000; choice is its index in kLogLimitChoices, or
    // -1 when the clamped limit, as with 1234, is in range but not a menu value.
    const struct {
        int stored;
        int limit;
        int choice;
    } cases[] = {
        {1234, 1234, -1}, {100, 100, 0},     {2000, 2000, 6},   {20000, 20000, 12},  {99, 100, 0},
        {0, 100, 0},      {-5, 100, 0},      {20001, 20000, 12}, {INT_MAX, 20000, 12}, {INT_MIN, 100, 0},
    };
    s::testing::TempFolder folder;
    s::reg::win::RegistryStore store(folder.file("settings.xml"));
    const auto settings = s::reg::MappedData::open(store, kBase);
    // With nothing stored yet, the limit reads as 2000, which the table holds at index 6.
    EXPECT_EQ(fa::readLogLimit(*settings, kView), 2000);
    for (const auto& c : cases) {
        ASSERT_TRUE(settings->setS32(kView, fa::kLogUpToKey, c.stored));
        const int limit = fa::readLogLimit(*settings, kView);
        EXPECT_EQ(limit, c.limit) << c.stored;
        EXPECT_EQ(fa::choiceWithValue(fa::kLogLimitChoices, limit), c.choice) << c.stored;
    }
}

TEST(ViewSettings, MenuTablesHaveDistinctCommands)
{
    // Both tables share one set, so a command used in both, or twice in one, fails the insert.
    std::set<int> commands;
    for (const fa::ValueChoice& c : fa::kRefreshChoices)
        EXPECT_TRUE(commands.insert(c.command).second) << c.command;
    for (const fa::ValueChoice& c : fa::kLogLimitChoices)
        EXPECT_TRUE(commands.insert(c.command).second) << c.command;
    EXPECT_EQ(commands.count(600), 0u) << "Clear Log is no value";
}

TEST(ViewSettings, ColumnOrderIsTakenOnlyWhenItIsAPermutation)
{
    s::testing::TempFolder folder;
    const std::string file = folder.file("settings.xml");
    {
        s::reg::win::RegistryStore store(file);
        const auto settings = s::reg::MappedData::open(store, kBase);
        EXPECT_TRUE(fa::readColumnOrder(*settings, kOrder, 6).empty()) << "nothing stored";
        const std::vector<int> order = {2, 0, 1, 5, 4, 3};
        fa::storeColumnOrder(*settings, kOrder, order);
        EXPECT_TRUE(settings->getAutoSave());
    }
    std::vector<std::string> reports;
    // This store collects its reports, so each damaged order below can be checked to give exactly
    // one message.
    s::reg::win::RegistryStore store(file, [&reports](const std::string& message) { reports.push_back(message); });
    const auto settings = s::reg::MappedData::open(store, kBase);
    EXPECT_EQ(fa::readColumnOrder(*settings, kOrder, 6), (std::vector<int>{2, 0, 1, 5, 4, 3}));
    EXPECT_TRUE(reports.empty());

    const struct {
        const char* name;
        int value;
    } damages[] = {
        {"_3", 2},          // twice
        {"_5", 6},          // no such column
        {"_0", -1},
        {"length", 5},      // too short
        {"length", 7},
        {"length", INT_MAX},
        {"length", -1},
    };
    for (const auto& d : damages) {
        // Rewriting the whole order first undoes the previous case's damage, so each case spoils
        // exactly one value.
        fa::storeColumnOrder(*settings, kOrder, std::vector<int>{2, 0, 1, 5, 4, 3});
        ASSERT_TRUE(settings->setS32(kOrder, d.name, d.value));
        reports.clear();
        EXPECT_TRUE(fa::readColumnOrder(*settings, kOrder, 6).empty()) << d.name << " = " << d.value;
        // A stored order that is not taken is said to be replaced, with what it held.
        ASSERT_EQ(reports.size(), 1u) << d.name << " = " << d.value;
        EXPECT_NE(reports[0].find("holds a column order"), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find("the columns keep their default order"), std::string::npos) << reports[0];
    }
    // Position 4 holds 4 in this order, so it reads the same whether it is stored or missing and
    // left to default to its index; both forms are checked in turn.
    settings->removeValue(kOrder, "_4");
    ASSERT_TRUE(settings->setS32(kOrder, "length", 6));
    ASSERT_TRUE(settings->setS32(kOrder, "_4", 4));
    EXPECT_EQ(fa::readColumnOrder(*settings, kOrder, 6), (std::vector<int>{2, 0, 1, 5, 4, 3}));
    settings->removeValue(kOrder, "_4");
    EXPECT_EQ(fa::readColumnOrder(*settings, kOrder, 6), (std::vector<int>{2, 0, 1, 5, 4, 3}))
        << "a missing position reads as its own index";

    // An order stored before the list had a seventh column is kept, the new column at its end.
    reports.clear();
    EXPECT_EQ(fa::readColumnOrder(*settings, kOrder, 7), (std::vector<int>{2, 0, 1, 5, 4, 3, 6}));
    EXPECT_TRUE(reports.empty());
    // Position 0 now holds 6, so the first six positions are 6, 0, 1, 5, 4, 3 and leave out 2;
    // even with seven columns, the order is refused.
    ASSERT_TRUE(settings->setS32(kOrder, "_0", 6));
    EXPECT_TRUE(fa::readColumnOrder(*settings, kOrder, 7).empty()) << "six positions that are not the first six";
}

}  // namespace
