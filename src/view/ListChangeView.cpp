/*
 * Connects the change log's cycle to the list box. Each change carries its list row, which rowsOf
 * collects. Adding, hiding and sorting rows and releasing redraw all pass to the list inside
 * timed, which records the longest such call, in microseconds, in m_longestWait.
 */
#include "view/ListChangeView.h"

#include "changelog/Change.h"
#include "changelog/ChangeRow.h"
#include "gui/listbox/ListBox2.h"
#include "lang/Localizer.h"

#include <chrono>

namespace s::file::gui::dialogs::fileaccess {

namespace list = ::s::gui::listbox2;

namespace {

list::Record* rowOf(const Change& change)
{
    return static_cast<list::Record*>(change.getRow());
}

}  // namespace

ListChangeView::ListChangeView(::s::gui::win::ListBox2& list, KindCaptions captions)
    : m_list(list), m_captions(std::move(captions))
{
}

template <class Call>
void ListChangeView::timed(Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto waited =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::int64_t longest = m_longestWait;
    // On failure, compare_exchange_weak loads the current value into longest. The loop therefore
    // ends once the stored value is at least waited or the write succeeds, and a larger value
    // stored by another thread is never overwritten.
    while (waited > longest && !m_longestWait.compare_exchange_weak(longest, waited)) {
    }
}

void ListChangeView::setRedrawSuspended(bool suspended)
{
    // Letting go delivers the cycle's changes to the list's thread and waits for them.
    timed([&] { m_list.setRedrawSuspended(suspended); });
}

thread::IPoolable* ListChangeView::makeRow(Change& change)
{
    return fileaccess::makeRow(change, m_captions);
}

std::span<list::Record* const> ListChangeView::rowsOf(std::span<Change* const> changes)
{
    // m_rows is reused, so the returned span is valid only until the next call. Changes with no
    // row are left out.
    m_rows.clear();
    for (const Change* change : changes) {
        if (list::Record* row = rowOf(*change))
            m_rows.push_back(row);
    }
    return m_rows;
}

void ListChangeView::addRows(std::span<Change* const> changes)
{
    const std::span<list::Record* const> rows = rowsOf(changes);
    timed([&] { m_list.addRows(rows); });
}

void ListChangeView::hideRows(std::span<Change* const> changes)
{
    const std::span<list::Record* const> rows = rowsOf(changes);
    timed([&] { m_list.hideRows(rows); });
}

void ListChangeView::followLanguage(lang::Localizer& localizer)
{
    m_captions.follow(localizer);
    m_list.refreshColumn(static_cast<int>(ChangeColumn::Change));
    // New captions can change the order of the Change column, so the list is sorted again. This
    // sort is not timed.
    m_list.sort();
}

void ListChangeView::sort()
{
    timed([&] { m_list.sort(); });
}

}  // namespace s::file::gui::dialogs::fileaccess
