/*
 * Declares the thin-window skin: a name and one drawer slot per widget kind, each slot owning what
 * it holds. Every setter goes through replace, which gives the slot's previous drawer back to its
 * pool before storing the new one, so setting null releases a drawer and reset, which nulls every
 * slot, releases them all. The destructor runs reset, so destroying a skin releases its drawers.
 */
#pragma once

#include "foundation/ClassPool.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/SkinColours.h"

#include <string>

namespace s::gui::drawer::skin {

// The program's skin family: one drawer per kind of widget, built from a colour set.
class ThinWindow final : public ISkin {
public:
    static constexpr int kPoolCapacity = 1000;

    ThinWindow() = default;
    // Running reset here sends the drawers back to their pools instead of dropping them with the
    // skin.
    ~ThinWindow() override { reset(); }
    // Copying is refused because two skins sharing the same slots would each recycle the same
    // drawers.
    ThinWindow(const ThinWindow&) = delete;
    ThinWindow& operator=(const ThinWindow&) = delete;

    // The text behind the returned reference changes on the next setName or reset.
    const std::string& getName() const override { return m_name; }
    // The view's characters are copied, so the caller's buffer may go away after the call.
    void setName(std::string_view name) override { m_name = std::string(name); }

    IWindowDrawer* getWindowDrawer() const override { return m_window; }
    // Each setter below works the same way: passing the drawer already held changes nothing, and
    // any other value takes the previous drawer's place.
    void setWindowDrawer(IWindowDrawer* drawer) override { replace(m_window, drawer); }
    IButtonDrawer* getButtonDrawer() const override { return m_button; }
    void setButtonDrawer(IButtonDrawer* drawer) override { replace(m_button, drawer); }
    ITextDrawer* getTextDrawer() const override { return m_text; }
    void setTextDrawer(ITextDrawer* drawer) override { replace(m_text, drawer); }
    IScrollBarDrawer* getScrollBarDrawer() const override { return m_scrollBar; }
    void setScrollBarDrawer(IScrollBarDrawer* drawer) override { replace(m_scrollBar, drawer); }
    ICheckBoxDrawer* getCheckBoxDrawer() const override { return m_checkBox; }
    void setCheckBoxDrawer(ICheckBoxDrawer* drawer) override { replace(m_checkBox, drawer); }
    IRadioButtonDrawer* getRadioButtonDrawer() const override { return m_radioButton; }
    void setRadioButtonDrawer(IRadioButtonDrawer* drawer) override { replace(m_radioButton, drawer); }
    ISliderDrawer* getSliderDrawer() const override { return m_slider; }
    void setSliderDrawer(ISliderDrawer* drawer) override { replace(m_slider, drawer); }
    ICounterDrawer* getCounterDrawer() const override { return m_counter; }
    void setCounterDrawer(ICounterDrawer* drawer) override { replace(m_counter, drawer); }
    IListHeaderDrawer* getListHeaderDrawer() const override { return m_listHeader; }
    void setListHeaderDrawer(IListHeaderDrawer* drawer) override { replace(m_listHeader, drawer); }
    IListBoxDrawer* getListBoxDrawer() const override { return m_listBox; }
    void setListBoxDrawer(IListBoxDrawer* drawer) override { replace(m_listBox, drawer); }
    IStatusBarDrawer* getStatusBarDrawer() const override { return m_statusBar; }
    void setStatusBarDrawer(IStatusBarDrawer* drawer) override { replace(m_statusBar, drawer); }
    IMenuDrawer* getMenuDrawer() const override { return m_menu; }
    void setMenuDrawer(IMenuDrawer* drawer) override { replace(m_menu, drawer); }
    IComboDrawer* getComboDrawer() const override { return m_combo; }
    void setComboDrawer(IComboDrawer* drawer) override { replace(m_combo, drawer); }
    IGroupBoxDrawer* getGroupBoxDrawer() const override { return m_groupBox; }
    void setGroupBoxDrawer(IGroupBoxDrawer* drawer) override { replace(m_groupBox, drawer); }
    ITabBoxDrawer* getTabBoxDrawer() const override { return m_tabBox; }
    void setTabBoxDrawer(ITabBoxDrawer* drawer) override { replace(m_tabBox, drawer); }
    ITextFieldDrawer* getTextFieldDrawer() const override { return m_textField; }
    void setTextFieldDrawer(ITextFieldDrawer* drawer) override { replace(m_textField, drawer); }

    const char* getClassName() const override { return "s_gui_drawer_skin_ThinWindow"; }
    base::IObject* newInstance() const override { return thread::take<ThinWindow>(); }
    void recycle() override { thread::giveBack(this); }
    // Gives every drawer back.
    void reset() override;

private:
    // replace keeps the rule that a slot owns its drawer: storing the same pointer again must not
    // recycle it, or the slot would keep a drawer already back in its pool.
    template <class D>
    void replace(D*& slot, D* drawer)
    {
        if (slot == drawer)
            return;
        // An empty slot has nothing to give back; when the new drawer is null, the slot is left
        // empty after the old one is recycled.
        if (slot != nullptr)
            slot->recycle();
        slot = drawer;
    }

    // Each drawer pointer below is owned by the skin and stays null until its setter is called.
    std::string m_name;
    IWindowDrawer* m_window = nullptr;
    IButtonDrawer* m_button = nullptr;
    ITextDrawer* m_text = nullptr;
    IScrollBarDrawer* m_scrollBar = nullptr;
    ICheckBoxDrawer* m_checkBox = nullptr;
    IRadioButtonDrawer* m_radioButton = nullptr;
    ISliderDrawer* m_slider = nullptr;
    ICounterDrawer* m_counter = nullptr;
    IListHeaderDrawer* m_listHeader = nullptr;
    IListBoxDrawer* m_listBox = nullptr;
    IStatusBarDrawer* m_statusBar = nullptr;
    IMenuDrawer* m_menu = nullptr;
    IComboDrawer* m_combo = nullptr;
    IGroupBoxDrawer* m_groupBox = nullptr;
    ITabBoxDrawer* m_tabBox = nullptr;
    ITextFieldDrawer* m_textField = nullptr;
};

// A ThinWindow skin of that name with every drawer built from the colour set.
ThinWindow* makeThinWindowSkin(const SkinColours& colours);
// A skinner of the family "ThinWindow" holding the sixteen skins in menu order; none current yet.
Skinner* makeSkinner();

}  // namespace s::gui::drawer::skin
