// The list's costs for 100 and for 20,000 change rows. Each figure is printed as
// "figure/rows value unit", the median of several runs.
//
//   sort         the list's stable merge sort by the program's sort order, rows shuffled
//   stable_sort  std::stable_sort of the same rows by the same comparison, same run

#include "changelog/Change.h"
#include "changelog/ChangeRow.h"
#include "changelog/KindCaptions.h"
#include "changelog/PathParts.h"
#include "gui/list/DataType.h"
#include "gui/list/List.h"
#include "support/Statistics.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
namespace lb = s::gui::listbox2;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 9;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Change records as the watch makes them: a burst of stamps, a few folders, names of a few types.
class ChangeRows {
public:
    explicit ChangeRows(int count) : m_captions("Create +", "Delete -", "Rename")
    {
        std::mt19937 random(42);
        const char* folders[] = {"/home/ann/Documents", "/home/ann/.cache/thumbnails/large", "/var/log", "/srv/data",
                                 "/home/ann/src/project/build"};
        const char* extensions[] = {".txt", ".png", ".log", ".o", ".cpp", ""};
        for (int i = 0; i < count; ++i) {
            fa::Change* change = s::thread::take<fa::Change>();
            const std::string path = std::string(folders[random() % 5]) + "/File " + std::to_string(random() % 5000) +
                                     extensions[random() % 6];
            fa::PathParts parts;
            fa::splitPath(path, parts);
            const std::string name = path.substr(parts.nameOffset, parts.nameLength);
            change->setPath(path, parts, fa::lowerCaseInLocale(name.substr(parts.extensionOffset)));
            change->setKind(static_cast<fa::ChangeKind>(random() % 5));
            change->setTime(1700000000000 + i);
            change->setSize(static_cast<std::int64_t>(random() % 100000));
            m_changes.push_back(change);
            m_rows.push_back(fa::makeRow(*change, m_captions));
        }
    }
    ~ChangeRows()
    {
        for (fa::Change* change : m_changes)
            s::thread::giveBack(change);
    }
    const std::vector<lb::Record*>& rows() const { return m_rows; }

private:
    fa::KindCaptions m_captions;
    std::vector<fa::Change*> m_changes;
    std::vector<lb::Record*> m_rows;
};

// The program's six columns, each sortable and ascending, and its sort order.
void defineColumns(lb::List& list)
{
    for (int column = 0; column < fa::kChangeColumnCount; ++column) {
        auto* type = s::thread::take<lb::DataType>();
        lb::ColumnOptions options;
        options.sortable = true;
        options.comparator = fa::changeComparator(static_cast<fa::ChangeColumn>(column));
        type->define("column", options);
        list.addColumn(type);
    }
    for (const int column : {2, 2, 0, 0})
        list.sortBy(column);
}

void print(const char* figure, int rows, double value, const char* unit)
{
    std::printf("%s/%d %.4g %s\n", figure, rows, value, unit);
}

void sortFigures(int count)
{
    const ChangeRows made(count);
    lb::List list;
    defineColumns(list);
    std::vector<lb::Record*> shuffled = made.rows();
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    // Small lists are sorted many times per run, so a run is long enough to time.
    const int repeats = std::max(1, 200000 / count);
    std::vector<double> listSort, standardSort;
    for (int run = 0; run < kRuns; ++run) {
        double total = 0;
        for (int r = 0; r < repeats; ++r) {
            list.clear();
            for (lb::Record* row : shuffled)
                list.append(*row);
            const Clock::time_point start = Clock::now();
            list.sort();
            total += millisecondsSince(start);
        }
        listSort.push_back(total / repeats);

        total = 0;
        for (int r = 0; r < repeats; ++r) {
            std::vector<lb::Record*> rows = shuffled;
            const Clock::time_point start = Clock::now();
            std::stable_sort(rows.begin(), rows.end(),
                             [&list](const lb::Record* a, const lb::Record* b) { return list.compareRows(*a, *b) < 0; });
            total += millisecondsSince(start);
        }
        standardSort.push_back(total / repeats);
    }
    list.clear();
    print("sort", count, bench::median(listSort), "ms");
    print("stable_sort", count, bench::median(standardSort), "ms");
}

}  // namespace

int main()
{
    for (const int rows : {100, 20000})
        sortFigures(rows);
    return 0;
}
