#pragma once

#include "changelog/RefreshSchedule.h"
#include "lang/TextIds.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace s::map {
class IMappedData;
}

namespace s::file::gui::dialogs::fileaccess {

// The view's settings under MainWindow\View and MainWindow\ChangesColumnOrder, and the rules by
// which stored values are taken.

inline constexpr std::string_view kViewGroup = "View";
inline constexpr std::string_view kColumnOrderGroup = "ChangesColumnOrder";
// Below the view's group: the stored exclusions (see session/ExclusionSettings.h).
inline constexpr std::string_view kExclusionsGroup = "Exclusions";
inline constexpr std::string_view kRefreshFrequencyKey = "RefreshFrequency";
inline constexpr std::string_view kLogUpToKey = "LogUpTo";
// The folder of the last saved log, under a path of its own (not the window's).
inline constexpr std::string_view kLogSettingsPath = "View\\Log";
inline constexpr std::string_view kLastSaveFolderKey = "LastSaveFolderPath";

// The settings group of the stored exclusions of the window with that settings path.
std::string exclusionsPath(std::string_view windowPath);

// One item of a menu of values: its command, its caption and the value it stands for.
struct ValueChoice {
    int command;
    int textId;
    int value;
};

// The Refresh Frequency menu, in menu order; 1 is real time.
inline constexpr std::array<ValueChoice, 10> kRefreshChoices{{
    {501, lang::text::kRefreshRealTime, 1},
    {505, lang::text::kRefreshHalfSecond, 500},
    {500, lang::text::kRefreshOneSecond, 1000},
    {510, lang::text::kRefreshTwoSeconds, 2000},
    {520, lang::text::kRefreshThreeSeconds, 3000},
    {530, lang::text::kRefreshFiveSeconds, 5000},
    {540, lang::text::kRefreshTenSeconds, 10000},
    {550, lang::text::kRefreshThirtySeconds, 30000},
    {560, lang::text::kRefreshOneMinute, 60000},
    {570, lang::text::kRefreshFiveMinutes, 300000},
}};
inline constexpr int kDefaultRefreshPeriod = 1000;

// The Keep Logs Up To menu's values; their items follow "Clear Log" and a separator.
inline constexpr std::array<ValueChoice, 13> kLogLimitChoices{{
    {605, lang::text::kLogLimit100, 100},
    {610, lang::text::kLogLimit200, 200},
    {620, lang::text::kLogLimit300, 300},
    {630, lang::text::kLogLimit500, 500},
    {640, lang::text::kLogLimit700, 700},
    {650, lang::text::kLogLimit1000, 1000},
    {660, lang::text::kLogLimit2000, 2000},
    {670, lang::text::kLogLimit3000, 3000},
    {672, lang::text::kLogLimit4000, 4000},
    {674, lang::text::kLogLimit5000, 5000},
    {676, lang::text::kLogLimit7000, 7000},
    {678, lang::text::kLogLimit10000, 10000},
    {680, lang::text::kLogLimit20000, 20000},
}};
inline constexpr int kDefaultLogLimit = 2000;
inline constexpr int kMinLogLimit = 100;
inline constexpr int kMaxLogLimit = 20000;

// The index of the choice with this value; -1 when there is none.
int choiceWithValue(std::span<const ValueChoice> choices, int value);

// The refresh item a stored period checks: its own, or "1 Second" for a value the menu does not
// offer (the view then refreshes every 1000 ms; the stored value stays until a choice replaces it).
int refreshChoiceOf(int storedPeriod);

// A stored limit within 100 to 20000 (a damaged value could otherwise keep nothing, or let the
// log grow without bound).
int clampLogLimit(int storedLimit);

// The period and the limit as the view takes them from the settings group "View" of the window's
// settings path.
int readRefreshPeriod(map::IMappedData& settings, std::string_view viewPath);
int readLogLimit(map::IMappedData& settings, std::string_view viewPath);

// The column order stored under the path: "length" and "_0" ... Taken when it is a permutation of
// the columns 0 to columnCount - 1, or of the first columns only (stored before the list had the
// others, which then follow it in their own order); else empty (the list keeps its own order),
// and a stored order that is not taken is reported.
std::vector<int> readColumnOrder(map::IMappedData& settings, std::string_view path, int columnCount);
void storeColumnOrder(map::IMappedData& settings, std::string_view path, std::span<const int> order);

// Whether order holds each of 0 to count - 1 exactly once.
bool isPermutation(std::span<const int> order, int count);

}  // namespace s::file::gui::dialogs::fileaccess
