#pragma once

#include "foundation/Binders.h"
#include "foundation/ClassPool.h"
#include "foundation/ListenerList.h"
#include "gui/drawer/DrawerSlot.h"
#include "gui/widgets/Captioned.h"
#include "gui/drawer/ICheckBoxDrawer.h"
#include "gui/text/Font.h"

#include <string>
#include <string_view>

namespace s::gui::win {

// A box with a check mark and a caption. The user's clicks toggle it and tell the checked or
// unchecked listeners; the program's setChecked does not. Its text is shown as it is: an
// ampersand is an ampersand.
class CheckBox final : public Captioned {
public:
    static constexpr int kPoolCapacity = 1000;
    enum Event { kChecked = 1, kUnchecked = 2 };

    CheckBox();
    ~CheckBox() override;

    void setWordWrap(bool on);
    // A caption wider than the room the box is given ends in "…" (its minimum width is then the
    // mark's and a pixel of text); without word wrap only.
    void setEllipsis(bool on) { changeFonts([on](Font& f) { f.setEndEllipsis(on); }); }
    // Each setter applies to the normal and the disabled font, but the text colour only to the
    // normal one (a disabled check box stays grey); the getters read the normal font.
    void setFontSizeCode(int code) { changeFonts([code](Font& f) { f.setSizeCode(code); }); }
    int getFontSizeCode() const { return m_font.getSizeCode(); }
    void setFace(std::string_view face) { changeFonts([face](Font& f) { f.setFace(face); }); }
    const std::string& getFace() const { return m_font.getFace(); }
    void setTextColour(Colour colour);
    Colour getTextColour() const { return m_font.getTextColour(); }
    void setBold(bool on) { changeFonts([on](Font& f) { f.setBold(on); }); }
    bool isBold() const { return m_font.isBold(); }
    void setItalic(bool on) { changeFonts([on](Font& f) { f.setItalic(on); }); }
    bool isItalic() const { return m_font.isItalic(); }
    void setUnderline(bool on) { changeFonts([on](Font& f) { f.setUnderline(on); }); }
    bool isUnderline() const { return m_font.isUnderline(); }
    void setStrikeOut(bool on) { changeFonts([on](Font& f) { f.setStrikeOut(on); }); }
    bool isStrikeOut() const { return m_font.isStrikeOut(); }
    void setWeight(int weight) { changeFonts([weight](Font& f) { f.setWeight(weight); }); }
    int getWeight() const { return m_font.getWeight(); }
    void setQuality(int quality) { changeFonts([quality](Font& f) { f.setQuality(quality); }); }
    int getQuality() const { return m_font.getQuality(); }
    const Font& getFont() const { return m_font; }
    const Font& getDisabledFont() const { return m_disabledFont; }

    void addCheckedListener(events::IEventListener* l) { m_checkedListeners.add(l); }
    void addUncheckedListener(events::IEventListener* l) { m_uncheckedListeners.add(l); }
    bool isChecked() const { return m_checked; }
    // Both change the state without telling the listeners.
    void setChecked(bool on);
    void setCheckedSilently(bool on);
    // Whether the user's changes are told (on after reset).
    void setNotify(bool on) { m_notify = on; }

    // Bindings of other components to the state.
    void enableWhenChecked(events::IBindTarget* target);
    void disableWhenUnchecked(events::IBindTarget* target);
    void enableWhileChecked(events::IBindTarget* target);
    void enableWhenUnchecked(events::IBindTarget* target);
    void disableWhenChecked(events::IBindTarget* target);
    void enableWhileUnchecked(events::IBindTarget* target);

    // Null for the skin's drawer (or the default look without a skin).
    void setDrawer(drawer::ICheckBoxDrawer* drawer, bool owned);
    // The drawer the check box paints with.
    drawer::ICheckBoxDrawer& getDrawer() const { return m_drawer.get(); }
    MouseState getMouseState() const { return m_clicks.stateOf(); }

    void resizeWithin(int width, int height) override;
    void setEnabled(bool enabled) override;
    platform::LResult handleMessage(unsigned code, platform::WParam wParam, platform::LParam lParam) override;
    // Space toggles the focused check box.
    bool isFocusable() const override { return isShown() && isEnabled(); }
    bool takeKey(unsigned code, platform::WParam virtualKey, platform::LParam bits) override;
    void paint(cairo_t* cr) override;
    void attachedToWindow() override;
    void detachingFromWindow() override;

    const char* getClassName() const override { return "s_gui_win_CheckBox"; }
    base::IObject* newInstance() const override { return thread::take<CheckBox>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

protected:
    void captionChanged() override;
    bool takeDrawers(const drawer::ISkin* skin) override { return m_drawer.follow(skin); }
    void drawersChanged() override;

private:
    template <class F>
    void changeFonts(F&& apply)
    {
        apply(m_font);
        apply(m_disabledFont);
        measure();
        redraw();
    }
    void measure();
    void userToggled();
    void inheritFromDrawer();

    Font m_font;
    Font m_disabledFont;
    bool m_checked = false;
    bool m_notify = true;
    Clickable m_clicks{*this};
    drawer::DrawerSlot<drawer::ICheckBoxDrawer> m_drawer;
    events::ListenerList m_checkedListeners;
    events::ListenerList m_uncheckedListeners;
    events::Enabler* m_enablerOnChecked = nullptr;
    events::Enabler* m_enablerOnUnchecked = nullptr;
    events::Disabler* m_disablerOnChecked = nullptr;
    events::Disabler* m_disablerOnUnchecked = nullptr;
};

CheckBox* makeCheckBox(std::string_view text, bool checked);
CheckBox* makeCheckBoxById(int textId, bool checked);

}  // namespace s::gui::win
