#pragma once

#include "gui/list/DataType.h"
#include "gui/list/List.h"
#include "gui/list/Record.h"
#include "gui/list/Selection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace list_test {

namespace lb = s::gui::listbox2;

inline int compareIntegers(lb::CellValue a, lb::CellValue b, void*)
{
    return (a.integer() > b.integer()) - (a.integer() < b.integer());
}

inline void integerText(lb::CellValue value, s::lang::Localizer*, std::string& text)
{
    text = std::to_string(value.integer());
}

// A column of integers that sorts ascending.
inline lb::DataType* integerColumn(const char* title)
{
    auto* column = s::thread::take<lb::DataType>();
    lb::ColumnOptions options;
    options.sortable = true;
    options.comparator = compareIntegers;
    column->define(title, options);
    return column;
}

// Counts the values released, so a cell or row letting go of its value shows.
struct CountingCleaner final : lb::IValueCleaner {
    int released = 0;
    void release(lb::CellValue) override { ++released; }
};

// A row whose cells hold the given integers.
inline lb::Record* rowOf(std::initializer_list<std::int64_t> values, void* userData = nullptr)
{
    lb::Record* row = lb::makeRecord(userData);
    for (const std::int64_t value : values)
        lb::addCell(*row, lb::makeCell(lb::CellValue::ofInteger(value), nullptr, integerText));
    return row;
}

// The value of cell `column` of every row, in display order.
inline std::vector<std::int64_t> columnValues(const lb::List& list, std::size_t column)
{
    std::vector<std::int64_t> values;
    for (const lb::Record* row : list.rows()) {
        const lb::SubRecord* cell = row->getCell(column);
        values.push_back(cell != nullptr ? cell->getValue().integer() : INT64_MIN);
    }
    return values;
}

// Whether every row's position is its index.
inline bool positionsMatch(const lb::List& list)
{
    for (int i = 0; i < list.getRowCount(); ++i) {
        if (list.getRow(i)->getPosition() != i || list.getRow(i)->getOwner() != &list)
            return false;
    }
    return true;
}

// Records every selection event.
struct EventLog final : lb::ISelectionObserver {
    std::vector<int> codes;
    void onSelectionEvent(int code) override { codes.push_back(code); }
    std::vector<int> take()
    {
        std::vector<int> taken;
        taken.swap(codes);
        return taken;
    }
};

// A list whose rows are given back when the test ends.
struct OwnedRows {
    std::vector<lb::Record*> rows;
    ~OwnedRows()
    {
        for (lb::Record* row : rows)
            s::thread::giveBack(row);
    }
    lb::Record* add(lb::Record* row)
    {
        rows.push_back(row);
        return row;
    }
};

}  // namespace list_test
