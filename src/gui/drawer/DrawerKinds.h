/*
 * Maps each drawer interface to the ISkin getter that supplies it and to its default drawer, so
 * generic code such as DrawerSlot can pick a drawer by its type alone. Each explicit
 * specialization pairs an inline ofSkin, which forwards to the matching ISkin getter, with a
 * fallback that is only declared here and defined in DefaultDrawers.cpp. A null from ofSkin makes
 * DrawerSlot use fallback() instead. The primary template is never defined, so DrawerSlot<D> for a
 * type without a specialization fails to compile.
 */
#pragma once

#include "gui/drawer/ISkin.h"

namespace s::gui::drawer {

// For each kind of drawer a widget paints with: the slot of a skin that holds it, and the
// default drawer of that kind, the look without a skin (one per thread, never given back).
template <class D>
struct DrawerKind;

// A new drawer kind needs three things to match: a specialization here, an ISkin getter for ofSkin
// to forward to, and a fallback definition, without which DrawerSlot<D>::get() fails to link.
template <>
struct DrawerKind<IWindowDrawer> {
    static IWindowDrawer* ofSkin(const ISkin& skin) { return skin.getWindowDrawer(); }
    static IWindowDrawer& fallback();
};

template <>
struct DrawerKind<IButtonDrawer> {
    static IButtonDrawer* ofSkin(const ISkin& skin) { return skin.getButtonDrawer(); }
    static IButtonDrawer& fallback();
};

// Unlike the other kinds, the text kind's fallback is not a per-thread object; it comes from
// text::win::Basic::shared() in DefaultDrawers.cpp.
template <>
struct DrawerKind<ITextDrawer> {
    static ITextDrawer* ofSkin(const ISkin& skin) { return skin.getTextDrawer(); }
    static ITextDrawer& fallback();
};

template <>
struct DrawerKind<ICheckBoxDrawer> {
    static ICheckBoxDrawer* ofSkin(const ISkin& skin) { return skin.getCheckBoxDrawer(); }
    static ICheckBoxDrawer& fallback();
};

template <>
struct DrawerKind<IScrollBarDrawer> {
    static IScrollBarDrawer* ofSkin(const ISkin& skin) { return skin.getScrollBarDrawer(); }
    static IScrollBarDrawer& fallback();
};

template <>
struct DrawerKind<IListHeaderDrawer> {
    static IListHeaderDrawer* ofSkin(const ISkin& skin) { return skin.getListHeaderDrawer(); }
    static IListHeaderDrawer& fallback();
};

template <>
struct DrawerKind<IListBoxDrawer> {
    static IListBoxDrawer* ofSkin(const ISkin& skin) { return skin.getListBoxDrawer(); }
    static IListBoxDrawer& fallback();
};

template <>
struct DrawerKind<IStatusBarDrawer> {
    static IStatusBarDrawer* ofSkin(const ISkin& skin) { return skin.getStatusBarDrawer(); }
    static IStatusBarDrawer& fallback();
};

template <>
struct DrawerKind<IMenuDrawer> {
    static IMenuDrawer* ofSkin(const ISkin& skin) { return skin.getMenuDrawer(); }
    static IMenuDrawer& fallback();
};

template <>
struct DrawerKind<ICounterDrawer> {
    static ICounterDrawer* ofSkin(const ISkin& skin) { return skin.getCounterDrawer(); }
    static ICounterDrawer& fallback();
};

template <>
struct DrawerKind<ITextFieldDrawer> {
    static ITextFieldDrawer* ofSkin(const ISkin& skin) { return skin.getTextFieldDrawer(); }
    static ITextFieldDrawer& fallback();
};

}  // namespace s::gui::drawer
