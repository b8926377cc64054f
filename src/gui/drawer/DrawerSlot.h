#pragma once

#include "gui/drawer/DrawerKinds.h"

namespace s::gui::drawer {

// A drawer held by a widget: an owned one goes back to its pool when it is replaced or reset.
template <class D>
class OwnedDrawer {
public:
    OwnedDrawer() = default;
    ~OwnedDrawer() { release(); }
    OwnedDrawer(const OwnedDrawer&) = delete;
    OwnedDrawer& operator=(const OwnedDrawer&) = delete;

    D* get() const { return m_drawer; }
    // False when it is the drawer held already (nothing changes then).
    bool choose(D* drawer, bool owned)
    {
        if (drawer == m_drawer)
            return false;
        release();
        m_drawer = drawer;
        m_owned = owned && drawer != nullptr;
        return true;
    }
    void reset() { release(); }

private:
    void release()
    {
        if (m_owned && m_drawer != nullptr)
            m_drawer->recycle();
        m_drawer = nullptr;
        m_owned = false;
    }

    D* m_drawer = nullptr;
    bool m_owned = false;
};

// The drawer a widget paints with, never null: one chosen for the widget alone (which stays when
// the skin changes), else the drawer of its kind of its window's current skin, else the default
// drawer of its kind. The widget's lifecycle around it is the component's (Component::takeDrawers
// and drawersChanged): the skin's drawer is taken on attaching and on every skin change, and the
// default one on leaving the window.
template <class D>
class DrawerSlot {
public:
    D& get() const
    {
        if (D* chosen = m_chosen.get())
            return *chosen;
        return m_skin != nullptr ? *m_skin : DrawerKind<D>::fallback();
    }
    D* chosen() const { return m_chosen.get(); }
    // Neither chosen nor the skin's: the look without a skin.
    bool isDefault() const { return m_chosen.get() == nullptr && m_skin == nullptr; }

    // Chooses the widget's own drawer (null: the skin's again) and takes the skin's drawer for
    // when none is chosen. True when the drawer in use changed.
    bool choose(D* drawer, bool owned, const ISkin* skin)
    {
        const D* before = &get();
        m_chosen.choose(drawer, owned);
        follow(skin);
        return &get() != before;
    }
    // Takes the skin's drawer of this kind (null skin: the default). True when the drawer in use
    // changed.
    bool follow(const ISkin* skin)
    {
        const D* before = &get();
        m_skin = skin != nullptr ? DrawerKind<D>::ofSkin(*skin) : nullptr;
        return &get() != before;
    }
    void reset()
    {
        m_chosen.reset();
        m_skin = nullptr;
    }

private:
    OwnedDrawer<D> m_chosen;
    D* m_skin = nullptr;
};

}  // namespace s::gui::drawer
