/*
 * Builds, on its first showing, a resizable owned window with a one-column list of rules and
 * Remove and Close buttons, then refills the list from a copy of the rules each time they are
 * shown or set. Each row carries its rule's index in m_rules as user data, so a removal maps the
 * selected rows back to rules, rebuilds the vector without them, refills the list and hands the
 * rules left to the Removed callback. Clicks and selection changes all arrive through onEvent. The
 * widget members are set only once make succeeds; before that, setRules just stores the rules.
 */
#include "view/ExclusionsWindow.h"

#include "changelog/LineText.h"
#include "gui/component/Box.h"
#include "gui/component/BoxLayout.h"
#include "gui/component/Window.h"
#include "gui/list/DataType.h"
#include "gui/list/Record.h"
#include "gui/list/ValueCleaners.h"
#include "gui/listbox/ListBox2.h"
#include "gui/listbox/ListBoxEx.h"
#include "gui/widgets/Button.h"
#include "lang/TextIds.h"
#include "platform/Display.h"

#include <algorithm>

namespace s::file::gui::dialogs::fileaccess {

namespace win = ::s::gui::win;
namespace list = ::s::gui::listbox2;
namespace layout = ::s::gui::layout;
namespace text = lang::text;

ExclusionsWindow::ExclusionsWindow(lang::Localizer& localizer, ::s::gui::drawer::Skinner* skinner, Removed removed)
    : m_localizer(localizer), m_skinner(skinner), m_removed(std::move(removed))
{
}

ExclusionsWindow::~ExclusionsWindow()
{
    // Only a window that make created has a list and listeners; clearing the rows releases their
    // string cells before the window is recycled.
    if (m_window != nullptr) {
        m_list->clearAndRelease();
        m_window->clearListeners();
        m_window->recycle();
    }
}

std::string ExclusionsWindow::rowText(const Exclusion& rule)
{
    // Escaped as the output lines are: a name may hold a newline or a direction mark.
    switch (rule.kind) {
    case Exclusion::Kind::Folder: return escaped(rule.text) + "/";
    case Exclusion::Kind::Name: return escaped(rule.text);
    case Exclusion::Kind::Program: return "\u2699 " + escaped(rule.text);
    }
    // Reached only for a kind outside the three cases, which gives an empty row text.
    return {};
}

bool ExclusionsWindow::make(const win::Window& owner)
{
    platform::Display* display = platform::currentDisplay();
    // Without a display no window is made and show returns false; m_window stays null, so the next
    // show tries again.
    if (display == nullptr)
        return false;
    m_window = ::s::thread::take<win::Window>();
    m_window->setResizable(true);
    m_window->setClientEdge(false);
    m_window->setOwner(owner.getWindowId());
    m_window->setSkinner(m_skinner);
    m_window->bindLocalizer(&m_localizer);
    m_window->setSize(420, 300);
    if (!m_window->createIn(*display, owner.services())) {
        // A failed creation gives the pooled window back and nulls m_window, so isShowing,
        // setRules and the destructor treat it as never made.
        m_window->recycle();
        m_window = nullptr;
        return false;
    }
    m_window->setTitleTextId(text::kMenuExclusions);

    win::ListBoxEx* box = win::makeListBoxEx(100, 100);
    m_list = box->getList();
    auto* column = ::s::thread::take<list::DataType>();
    list::ColumnOptions options;
    options.width = 380;
    options.leftToRight = true;
    column->defineById(&m_localizer, text::kMenuExclusions, options);
    m_list->addColumn(column);
    m_list->setFullRowSelect(true);

    m_remove = win::makeButtonById(text::kButtonRemove, -1, 20);
    m_close = win::makeButtonById(text::kWindowClose, -1, 20);
    win::Box* buttons = win::makeBox(100, -1, layout::kRight, layout::kTop, 8, 0, 0, 0, layout::kHorizontal);
    buttons->add(m_remove);
    buttons->add(m_close);
    win::Box* root = win::makeBox(100, 100, 0, 0, -1, 6, 6, 6, layout::kVertical);
    root->add(box);
    root->add(buttons);
    m_window->add(root);
    m_remove->addClickListener(this);
    m_close->addClickListener(this);
    m_list->addFirstSelectedListener(this);
    m_list->addSelectionEmptiedListener(this);
    return true;
}

bool ExclusionsWindow::show(const win::Window& owner, const std::vector<Exclusion>& rules)
{
    if (m_window == nullptr && !make(owner))
        return false;
    m_rules = rules;
    fill();
    // Layout and centring happen only when the window is not visible yet; one already shown keeps
    // its place and is only brought forward.
    if (!isShowing()) {
        m_window->doLayout();
        m_window->centreOnScreen();
    }
    m_window->show(true, true);
    m_window->doLayout();
    return true;
}

void ExclusionsWindow::setRules(const std::vector<Exclusion>& rules)
{
    m_rules = rules;
    if (m_window != nullptr)
        fill();
}

bool ExclusionsWindow::isShowing() const
{
    return m_window != nullptr && m_window->isVisible();
}

void ExclusionsWindow::close()
{
    if (isShowing())
        m_window->close();
}

void ExclusionsWindow::fill()
{
    m_list->clearAndRelease();
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        // The user data is the rule's index, not a pointer: the row for m_rules[2] holds 2. It
        // stays valid only until the next fill renumbers the rows.
        list::Record* row = list::makeRecord(reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)));
        list::addCell(*row, list::makeCell(list::CellValue::ofPointer(new std::string(rowText(m_rules[i]))),
                                           &list::DeleteValue<std::string>::instance(), list::stringText));
        m_list->addRow(row);
    }
    // The fresh rows have no selection, so Remove stays off until the list reports a first
    // selection.
    m_remove->setEnabled(false);
}

void ExclusionsWindow::removeSelected()
{
    std::vector<std::size_t> chosen;
    const int count = m_list->getSelectedCount();
    for (int i = 0; i < count; ++i) {
        list::Record* row = nullptr;
        std::int64_t serial = 0;
        if (m_list->getSelected(i, &row, &serial) && row != nullptr)
            chosen.push_back(static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(row->getUserData())));
    }
    if (chosen.empty())
        return;
    std::vector<Exclusion> kept;
    // Rules A, B and C with rows 0 and 2 selected leave only B.
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        if (std::find(chosen.begin(), chosen.end(), i) == chosen.end())
            kept.push_back(m_rules[i]);
    }
    // kept is copied into m_rules before it is moved to the callback, so the window still lists
    // the rules it hands on.
    m_rules = kept;
    fill();
    if (m_removed)
        m_removed(std::move(kept));
}

int ExclusionsWindow::onEvent(base::IObject* source, int)
{
    if (source == static_cast<base::IObject*>(m_remove))
        removeSelected();
    else if (source == static_cast<base::IObject*>(m_close))
        close();
    else if (source == static_cast<base::IObject*>(m_list))
        m_remove->setEnabled(m_list->getSelectedCount() > 0);
    return 0;
}

}  // namespace s::file::gui::dialogs::fileaccess
