// The look without a skin: one default drawer of each kind per thread.
#include "gui/drawer/ButtonBasic.h"
#include "gui/drawer/CheckBoxBasic.h"
#include "gui/drawer/CounterBasic.h"
#include "gui/drawer/DrawerKinds.h"
#include "gui/drawer/ListBoxThin.h"
#include "gui/drawer/ListHeaderThin.h"
#include "gui/drawer/MenuBasic.h"
#include "gui/drawer/ScrollBarThin.h"
#include "gui/drawer/StatusBarBasic.h"
#include "gui/drawer/TextFieldThin.h"
#include "gui/drawer/WindowBasic.h"
#include "gui/text/TextDrawer.h"

namespace s::gui::drawer {

namespace {

// Each type D gets its own thread_local object, so every thread has one drawer of each kind. It is
// built on that thread's first call and destroyed when the thread exits, so a reference must not
// be kept past its thread.
template <class D>
D& perThread()
{
    thread_local D drawer;
    return drawer;
}

}  // namespace

// Returns the same object on every call within a thread, so DrawerSlot's comparison of addresses
// before and after follow() sees no change when it falls back twice.
IWindowDrawer& DrawerKind<IWindowDrawer>::fallback()
{
    return perThread<window::win::Basic>();
}

IButtonDrawer& DrawerKind<IButtonDrawer>::fallback()
{
    return perThread<button::win::Basic>();
}

// Not taken from perThread: the per-thread rule above does not cover this kind, and it gets
// whatever sharing Basic::shared() gives.
ITextDrawer& DrawerKind<ITextDrawer>::fallback()
{
    return text::win::Basic::shared();
}

ICheckBoxDrawer& DrawerKind<ICheckBoxDrawer>::fallback()
{
    return perThread<checkbox::win::Basic>();
}

IScrollBarDrawer& DrawerKind<IScrollBarDrawer>::fallback()
{
    return perThread<scrollbar::win::Thin>();
}

IListHeaderDrawer& DrawerKind<IListHeaderDrawer>::fallback()
{
    return perThread<listheader::win::Thin>();
}

IListBoxDrawer& DrawerKind<IListBoxDrawer>::fallback()
{
    return perThread<listbox::win::Thin>();
}

IStatusBarDrawer& DrawerKind<IStatusBarDrawer>::fallback()
{
    return perThread<statusbar::win::Basic>();
}

IMenuDrawer& DrawerKind<IMenuDrawer>::fallback()
{
    return perThread<menu::win::Basic>();
}

ICounterDrawer& DrawerKind<ICounterDrawer>::fallback()
{
    return perThread<counter::win::Basic>();
}

ITextFieldDrawer& DrawerKind<ITextFieldDrawer>::fallback()
{
    return perThread<textfield::win::Thin>();
}

}  // namespace s::gui::drawer
