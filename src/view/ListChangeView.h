#pragma once

#include "changelog/IChangeListView.h"
#include "changelog/KindCaptions.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace s::gui::win {
class ListBox2;
}

namespace s::gui::listbox2 {
class Record;
}

namespace s::lang {
class Localizer;
}

namespace s::file::gui::dialogs::fileaccess {

// The change log's rows in the list control. Called on the session's cycle thread: the list
// carries each change to its own thread, and while the redraw is held a cycle's changes travel
// there together when it is let go.
class ListChangeView final : public IChangeListView {
public:
    // The captions are the Change cell texts of the rows it makes.
    ListChangeView(::s::gui::win::ListBox2& list, KindCaptions captions);

    // On the list's thread, after a change of language: the rows take the localizer's captions
    // (rows made before as well), and are sorted again for them.
    void followLanguage(lang::Localizer& localizer);

    void setRedrawSuspended(bool suspended) override;
    thread::IPoolable* makeRow(Change& change) override;
    void addRows(std::span<Change* const> changes) override;
    void hideRows(std::span<Change* const> changes) override;
    void sort() override;

    // The longest a call waited for the list's thread so far, in microseconds.
    std::int64_t longestWaitMicroseconds() const { return m_longestWait; }

private:
    template <class Call>
    void timed(Call&& call);

    // The rows of the records of one call (its room kept: calls come from the cycle thread alone).
    std::span<::s::gui::listbox2::Record* const> rowsOf(std::span<Change* const> changes);

    ::s::gui::win::ListBox2& m_list;
    std::vector<::s::gui::listbox2::Record*> m_rows;
    // Shared with the rows; their texts change only on the list's thread.
    KindCaptions m_captions;
    std::atomic<std::int64_t> m_longestWait{0};
};

}  // namespace s::file::gui::dialogs::fileaccess
