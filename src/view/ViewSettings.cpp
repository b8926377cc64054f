/*
 * Reads and writes the view's stored settings and checks them before use: a period falls back to a
 * menu choice, a limit is clamped, and a column order is taken only as a full permutation, else
 * reported and dropped. A column order is stored as a length plus one value per position, all
 * written in one save.
 */
#include "view/ViewSettings.h"

#include "settings/IMappedData.h"

#include <algorithm>
#include <string>

namespace s::file::gui::dialogs::fileaccess {
namespace {

constexpr std::string_view kLengthKey = "length";

// Position 2 gives the key "_2".
std::string positionKey(int position)
{
    return "_" + std::to_string(position);
}

}  // namespace

int choiceWithValue(std::span<const ValueChoice> choices, int value)
{
    const auto found = std::find_if(choices.begin(), choices.end(), [value](const ValueChoice& c) { return c.value == value; });
    return found == choices.end() ? -1 : static_cast<int>(found - choices.begin());
}

int refreshChoiceOf(int storedPeriod)
{
    const int index = choiceWithValue(kRefreshChoices, storedPeriod);
    // A period the menu lacks, such as 750, takes the index of 1000, which is 2.
    return index >= 0 ? index : choiceWithValue(kRefreshChoices, kDefaultRefreshPeriod);
}

int clampLogLimit(int storedLimit)
{
    // A stored 50 becomes 100 and 50000 becomes 20000.
    return std::clamp(storedLimit, kMinLogLimit, kMaxLogLimit);
}

int readRefreshPeriod(map::IMappedData& settings, std::string_view viewPath)
{
    const int stored = settings.getS32(viewPath, kRefreshFrequencyKey, kDefaultRefreshPeriod);
    // Always one of the menu's values, since refreshChoiceOf returns an index into the same table.
    return kRefreshChoices[static_cast<std::size_t>(refreshChoiceOf(stored))].value;
}

int readLogLimit(map::IMappedData& settings, std::string_view viewPath)
{
    return clampLogLimit(settings.getS32(viewPath, kLogUpToKey, kDefaultLogLimit));
}

bool isPermutation(std::span<const int> order, int count)
{
    if (count < 0 || order.size() != static_cast<std::size_t>(count))
        return false;
    // One flag per column; a repeat or an out-of-range value fails at once.
    std::vector<char> seen(order.size(), 0);
    for (const int column : order) {
        if (column < 0 || column >= count || seen[static_cast<std::size_t>(column)])
            return false;
        seen[static_cast<std::size_t>(column)] = 1;
    }
    return true;
}

std::vector<int> readColumnOrder(map::IMappedData& settings, std::string_view path, int columnCount)
{
    // Without a stored length nothing is reported, and the list just keeps its own order.
    if (columnCount <= 0 || !settings.hasValue(path, kLengthKey))
        return {};
    // Only a stored order of exactly this many columns can be a permutation of them; checking the
    // length first also keeps a damaged length from making us read millions of values.
    const int length = settings.getS32(path, kLengthKey, 0);
    std::vector<int> order;
    // A length of 0, a negative length or one above columnCount leaves order empty, which the
    // check below reports.
    if (length > 0 && length <= columnCount) {
        order.reserve(static_cast<std::size_t>(columnCount));
        for (int position = 0; position < length; ++position)
            order.push_back(settings.getS32(path, positionKey(position), position));
        // An order stored before the list had its newer columns keeps its own; they follow it.
        if (length < columnCount && isPermutation(order, length)) {
            // For example, stored (1, 0, 2) with five columns becomes (1, 0, 2, 3, 4).
            for (int column = length; column < columnCount; ++column)
                order.push_back(column);
        }
    }
    // Also catches a shorter order whose own values repeat or run out of range, since nothing was
    // appended to it.
    if (!isPermutation(order, columnCount)) {
        std::string stored;
        for (const int column : order)
            stored += (stored.empty() ? "" : ", ") + std::to_string(column);
        const std::string count = std::to_string(columnCount);
        settings.reportReplacedValue(
            (order.empty() ? "a column order of " + std::to_string(length) + " columns, where the list has " + count
                           : "a column order (" + stored + ") that does not name each of the list's " + count +
                                 " columns once") +
            "; the columns keep their default order until one is moved");
        return {};
    }
    return order;
}

void storeColumnOrder(map::IMappedData& settings, std::string_view path, std::span<const int> order)
{
    // One save for all the values rather than one per value.
    const bool autoSave = settings.getAutoSave();
    // Auto-save is restored afterwards, and the save runs only when it was on.
    settings.setAutoSave(false);
    settings.setS32(path, kLengthKey, static_cast<int>(order.size()));
    for (std::size_t position = 0; position < order.size(); ++position)
        settings.setS32(path, positionKey(static_cast<int>(position)), order[position]);
    settings.setAutoSave(autoSave);
    if (autoSave)
        settings.save();
}

std::string exclusionsPath(std::string_view windowPath)
{
    // For example, "MainWindow" gives "MainWindow\View\Exclusions".
    return std::string(windowPath) + "\\" + std::string(kViewGroup) + "\\" + std::string(kExclusionsGroup);
}

}  // namespace s::file::gui::dialogs::fileaccess
