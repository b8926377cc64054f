#pragma once

#include "ToolkitTesting.h"
#include "gui/drawer/IListBoxDrawer.h"
#include "gui/list/ValueCleaners.h"
#include "gui/text/FontSetting.h"
#include "gui/text/TextEngine.h"
#include "gui/listbox/ListBox2.h"
#include "gui/listbox/ListBoxEx.h"
#include "gui/listbox/ListHeader.h"
#include "gui/listbox/ScrollBar.h"

#include <mutex>
#include <string>
#include <vector>

// Lists in headless windows: text and number cells, a list with its bars in a window, and a
// drawer that records what it painted.
namespace listbox_test {

namespace lb = s::gui::listbox2;
namespace win = s::gui::win;
using s::platform::Point;
using s::platform::Rect;

inline lb::SubRecord textCell(std::string_view text)
{
    return lb::makeCell(lb::CellValue::ofPointer(new std::string(text)), &lb::DeleteValue<std::string>::instance(),
                        lb::stringText);
}

inline int compareText(lb::CellValue a, lb::CellValue b, void*)
{
    return a.pointer<const std::string>()->compare(*b.pointer<const std::string>());
}

inline int compareNumber(lb::CellValue a, lb::CellValue b, void*)
{
    return (a.integer() > b.integer()) - (a.integer() < b.integer());
}

inline void numberText(lb::CellValue value, s::lang::Localizer*, std::string& text)
{
    text = std::to_string(value.integer());
}

// A row of a name and a number.
inline lb::Record* nameRow(std::string_view name, std::int64_t number)
{
    lb::Record* row = lb::makeRecord(nullptr);
    lb::addCell(*row, textCell(name));
    lb::addCell(*row, lb::makeCell(lb::CellValue::ofInteger(number), nullptr, numberText));
    return row;
}

// Records the cells it is asked to paint (and paints nothing).
class RecordingDrawer final : public s::gui::drawer::IListBoxDrawer {
public:
    struct Painted {
        int row;
        std::string text;
        Rect rect;
        bool selected;
    };
    std::vector<Painted> painted;

    s::gui::Colour getRowBackground() const override { return 0xFFFFFF; }
    s::gui::Colour getRowText() const override { return 0; }
    s::gui::Colour getSelectionColour() const override { return 0; }
    s::gui::Colour getSelectedText() const override { return 0; }
    s::gui::Colour getAlternateRowBackground() const override { return 0; }
    const s::gui::win::FontSetting& getSetting(FontRole) const override { return m_setting; }
    int getCellPadding(bool, double) const override { return 8; }
    void paintBackground(cairo_t*, const Rect&) override {}
    void paintCell(cairo_t*, const s::gui::drawer::ListCell& cell) override
    {
        painted.push_back({cell.row, std::string(cell.text), cell.rect, cell.selected});
    }
    void paintInsertionMark(cairo_t*, const Rect&) override {}
    const char* getClassName() const override { return "listbox_test_RecordingDrawer"; }
    s::base::IObject* newInstance() const override { return new RecordingDrawer(); }
    void recycle() override {}
    void reset() override {}

private:
    s::gui::win::FontSetting m_setting;
};

// A headless desk with a list (and its bars) filling a window: columns "Name" (100 pixels) and
// "Size" (60), both sortable.
class ListDesk : public s::gui::testing::HeadlessDesk {
protected:
    win::ListBoxEx* box = nullptr;
    win::ListBox2* list = nullptr;
    win::Window* window = nullptr;
    win::Box* root = nullptr;
    // Listeners of the list live as long as the test, which ends after the list has let its rows
    // go (with their selection events).
    s::gui::testing::EventLog events;

    void openList(Rect bounds = Rect::fromSize(100, 100, 300, 200))
    {
        window = openWindow(bounds);
        window->setClientEdge(false);
        root = win::makeBox(100, 100, 0, 0, -1, -1, -1, -1, s::gui::layout::kVertical);
        box = win::makeListBoxEx(100, 100);
        list = box->getList();
        list->addColumn("Name", 100, 0, true, compareText, true, false, false, false, false);
        list->addColumn("Size", 60, 2, true, compareNumber, true, false, false, false, false);
        root->add(box);
        window->add(root);
        pump();
    }
    // Rows "row 0", "row 1", ... with sizes 0, 1, ...
    std::vector<lb::Record*> addRows(int count, int first = 0)
    {
        std::vector<lb::Record*> rows;
        for (int i = first; i < first + count; ++i) {
            rows.push_back(nameRow("row " + std::to_string(i), i));
            list->addRow(rows.back());
        }
        pump();
        return rows;
    }
    // The window point of a list point.
    Point screenOfList(int x, int y) const { return screenOf(*list, x, y); }
    void clickList(int x, int y, int button = 1)
    {
        const Point p = screenOfList(x, y);
        s::platform::headless::movePointer(*display, p);
        s::platform::headless::click(*display, button, p);
        pump();
    }
    void key(int virtualKey)
    {
        s::platform::headless::pressKey(*display, virtualKey);
        s::platform::headless::releaseKey(*display, virtualKey);
        pump();
    }
    // The y of a row's middle in the list.
    int rowMiddle(int index) const
    {
        return list->rowsTop() + index * list->rowHeight() + list->rowHeight() / 2 - list->verticalScroll().getPosition();
    }
    // A cell's text and a number cell's value, in display order.
    std::string textAt(int row, int column) const
    {
        const lb::SubRecord* cell = list->getRow(row)->getCell(static_cast<std::size_t>(column));
        return cell != nullptr ? cell->getText() : std::string();
    }
    std::int64_t numberAt(int row, int column = 1) const
    {
        const lb::SubRecord* cell = list->getRow(row)->getCell(static_cast<std::size_t>(column));
        return cell != nullptr ? cell->getValue().integer() : -1;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->getRowCount(); ++i) {
            const lb::SubRecord* cell = list->getRow(i)->getCell(0);
            out.push_back(cell != nullptr ? cell->getText() : std::string());
        }
        return out;
    }
    void TearDown() override
    {
        // Rows are their makers': the list gives them back with itself here.
        if (list != nullptr)
            list->clearAndRelease();
        HeadlessDesk::TearDown();
    }
};

}  // namespace listbox_test
