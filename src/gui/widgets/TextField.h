#pragma once

#include "foundation/ClassPool.h"
#include "foundation/ListenerList.h"
#include "gui/component/Component.h"
#include "gui/drawer/DrawerSlot.h"
#include "gui/drawer/ITextFieldDrawer.h"
#include "gui/text/EditBuffer.h"
#include "gui/text/Font.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace s::gui::win {

// A single-line text field: a caret, selection by the pointer (press, drag, a double click
// selects a word and a drag after it goes by words) and by Shift with the arrows, Home and
// End, the desktop's clipboard (Ctrl+A, C, X, V; Ctrl+Insert, Shift+Insert, Shift+Delete),
// undo and redo (Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z), and a placeholder shown while it is empty.
// Text comes through the window system's input method (dead keys, compose, input-method
// editors) as WM_TEXTINPUT. The text is laid out by Pango in the direction of its own script,
// so right-to-left text reads right to left, aligned right, and the arrows move the caret the
// way they point; Home and End go to the text's start and end. A longer text scrolls to keep
// the caret in view. Every change the user makes tells the change listeners at once; the
// program's setText does not. Keys it does not use (Escape, Enter, Tab, Up, Down, the
// function keys, Alt and the other Ctrl combinations) go on to the window.
class TextField final : public Component {
public:
    static constexpr int kPoolCapacity = 1000;
    enum Event { kChanged = 1 };
    // The caret blinks with this half period while the field has the keyboard, and stops
    // (shown) after this many half periods without a key or a click.
    static constexpr int kBlinkMs = 500;
    static constexpr int kBlinks = 20;
    static constexpr std::uintptr_t kBlinkTimer = 1;
    // Without a size of its own: as wide as this (96-DPI pixels), at least this narrow.
    static constexpr int kPreferredWidth = 150;
    static constexpr int kMinimumWidth = 24;

    TextField();

    // The program's text (made one line and cut to the length limit); the caret goes to its end
    // and undo starts afresh. The change listeners are not told.
    void setText(std::string_view text);
    const std::string& getText() const { return m_edit.text(); }
    // Shown in a paler colour while the text is empty: a literal text, or a text id whose text
    // comes from the window's localizer and follows its language.
    void setPlaceholder(std::string_view text);
    void setPlaceholderId(int textId);
    const std::string& getPlaceholder() const { return m_placeholder; }
    // In characters, up to EditBuffer::kMaxLength (the default).
    void setMaxLength(std::size_t characters);
    std::size_t getMaxLength() const { return m_edit.maxLength(); }
    // The caret and the selection's other end, as byte offsets into the text.
    std::size_t getCaret() const { return m_edit.caret(); }
    std::size_t getAnchor() const { return m_edit.anchor(); }
    std::string_view getSelectedText() const { return m_edit.selectedText(); }
    void select(std::size_t anchor, std::size_t caret);
    void selectAll();
    // A read-only field still selects and copies.
    void setEditable(bool editable) override;
    bool isEditable() const { return m_editable; }

    // Told (code kChanged) after every change of the text the user makes.
    void addChangeListener(events::IEventListener* l) { m_changeListeners.add(l); }
    bool removeChangeListener(events::IEventListener* l) { return m_changeListeners.remove(l); }

    // Null for the skin's drawer (or the default look without a skin).
    void setDrawer(drawer::ITextFieldDrawer* drawer, bool owned);
    drawer::ITextFieldDrawer& getDrawer() const { return m_drawer.get(); }
    const Font& getFont() const { return m_font; }

    // Where things are now (component coordinates), for the tests: whether the field has the
    // keyboard and the caret is shown in this half period, its rectangle, and the character
    // offset under a point.
    bool hasKeyboard() const;
    bool isCaretShown() const { return hasKeyboard() && m_caretOn; }
    platform::Rect caretRect() const;
    std::size_t offsetAt(platform::Point local) const;

    void setEnabled(bool enabled) override;
    platform::Cursor cursorAt(platform::Point) const override { return platform::Cursor::IBeam; }
    platform::LResult handleMessage(unsigned code, platform::WParam wParam, platform::LParam lParam) override;
    bool isFocusable() const override { return isShown() && isEnabled(); }
    bool showsOwnFocus() const override { return true; }
    bool takeKey(unsigned code, platform::WParam virtualKey, platform::LParam bits) override;
    void paint(cairo_t* cr) override;
    void attachedToWindow() override;
    void detachingFromWindow() override;
    void languageChanged() override;

    const char* getClassName() const override { return "s_gui_win_TextField"; }
    base::IObject* newInstance() const override { return thread::take<TextField>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

protected:
    bool takeDrawers(const drawer::ISkin* skin) override { return m_drawer.follow(skin); }
    void drawersChanged() override;
    void geometryApplied(const platform::Rect& before) override;

private:
    // The line as it is shown: the text's layout (or the placeholder's while the text is
    // empty), where it goes, and the text area.
    struct Line {
        PangoLayout* layout = nullptr;
        bool placeholder = false;
        bool rightToLeft = false;
        platform::Rect area;
        platform::Point origin;
        int width = 0;
        int height = 0;
    };
    Line line() const;
    // The caret's x from the layout's left edge, and its rectangle.
    int caretOffsetX(const Line& l) const;
    platform::Rect caretRectOf(const Line& l) const;
    void measure();
    void inheritFromDrawer();
    // After a change of the text, the caret or the size: scrolls the caret into view and
    // repaints; after the user's change, tells the listeners.
    void caretMoved();
    void edited(bool changed);
    void restartBlink();
    bool keyDown(int virtualKey);
    void moveHorizontally(bool right, bool word, bool extend);
    void pointerAt(platform::Point local, bool extend);
    void copy();
    void cut();
    void paste();

    text::EditBuffer m_edit;
    std::string m_placeholder;
    int m_placeholderId = -1;
    bool m_editable = true;
    // The layout's left edge from the text area's left edge.
    int m_scroll = 0;
    bool m_focused = false;
    bool m_caretOn = true;
    int m_blinks = 0;
    bool m_dragging = false;
    // After a double click the drag selects whole words from this one.
    bool m_byWords = false;
    std::pair<std::size_t, std::size_t> m_dragWord;
    // Pastes asked of the clipboard whose text has not come yet.
    int m_pastesPending = 0;
    Font m_font;
    Font m_placeholderFont;
    Font m_disabledFont;
    drawer::DrawerSlot<drawer::ITextFieldDrawer> m_drawer;
    events::ListenerList m_changeListeners;
};

// A field of that percentage width (-1 for its preferred width) with a placeholder.
TextField* makeTextField(int percentWidth, std::string_view placeholder);

}  // namespace s::gui::win
