#pragma once

#include "changelog/Exclusions.h"
#include "foundation/IEventListener.h"

#include <functional>
#include <vector>

namespace s::lang {
class Localizer;
}
namespace s::gui::drawer {
class Skinner;
}
namespace s::gui::win {
class Button;
class ListBox2;
class Window;
}  // namespace s::gui::win

namespace s::file::gui::dialogs::fileaccess {

// The small window that lists the stored exclusions and removes the selected ones: a list with
// one row per rule (a folder with a '/' after it, a file name pattern as it is, a program's name
// after a gear), Remove and Close. It runs on the thread that shows it (the main window's), owned
// by the main window, and is made once and kept hidden between showings.
class ExclusionsWindow final : public ::s::gui::events::IEventListener {
public:
    // Told the rules left after a removal.
    using Removed = std::function<void(std::vector<Exclusion>)>;

    ExclusionsWindow(lang::Localizer& localizer, ::s::gui::drawer::Skinner* skinner, Removed removed);
    ~ExclusionsWindow() override;
    ExclusionsWindow(const ExclusionsWindow&) = delete;
    ExclusionsWindow& operator=(const ExclusionsWindow&) = delete;

    // Shows the rules (brought forward when shown already); false when no window could be made.
    bool show(const ::s::gui::win::Window& owner, const std::vector<Exclusion>& rules);
    // The rules changed elsewhere (a rule added from the list's menu): the shown list follows.
    void setRules(const std::vector<Exclusion>& rules);
    bool isShowing() const;
    void close();

    int onEvent(base::IObject* source, int code) override;

    // What the tests look at.
    ::s::gui::win::Window* window() const { return m_window; }
    ::s::gui::win::ListBox2* list() const { return m_list; }
    ::s::gui::win::Button* removeButton() const { return m_remove; }

    // The text of a rule's row.
    static std::string rowText(const Exclusion& rule);

private:
    bool make(const ::s::gui::win::Window& owner);
    void fill();
    void removeSelected();

    lang::Localizer& m_localizer;
    ::s::gui::drawer::Skinner* m_skinner;
    Removed m_removed;
    std::vector<Exclusion> m_rules;
    ::s::gui::win::Window* m_window = nullptr;
    ::s::gui::win::ListBox2* m_list = nullptr;
    ::s::gui::win::Button* m_remove = nullptr;
    ::s::gui::win::Button* m_close = nullptr;
};

}  // namespace s::file::gui::dialogs::fileaccess
