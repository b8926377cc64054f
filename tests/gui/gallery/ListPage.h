#pragma once

#include "ChangeSamples.h"
#include "gui/component/Window.h"
#include "gui/listbox/ListBox2.h"
#include "gui/listbox/ListBoxEx.h"

#include <memory>

// The gallery's list page: the change list as the program shows it (its six columns, sort order,
// header, full-row selection, shading) filled with generated changes, to be tried by hand and
// driven by the tests.
namespace s::gui::gallery {

class ListPage {
public:
    static constexpr int kDefaultRows = 20000;

    explicit ListPage(int rows = kDefaultRows) : m_samples(rows) {}
    // The rows leave the list before the page goes.
    ~ListPage();
    ListPage(const ListPage&) = delete;
    ListPage& operator=(const ListPage&) = delete;

    // Builds the list, fills and sorts it, and hands it to the window (whose frame exists).
    void buildInto(win::Window& window);

    win::ListBoxEx* box = nullptr;
    win::ListBox2* list = nullptr;

private:
    ChangeSamples m_samples;
    win::Window* m_window = nullptr;
};

// The six columns and sort order of the change list, on a list.
void defineChangeColumns(win::ListBox2& list);

}  // namespace s::gui::gallery
