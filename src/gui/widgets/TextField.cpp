/*
 * Edits one line of text, whose content, caret, selection and undo live in m_edit. Each call to
 * line() builds a fresh Pango layout placing the text or placeholder in the area inside the
 * drawer's inset. Nearly every change ends in caretMoved, which recomputes the horizontal scroll
 * so the caret stays visible, restarts the blink and repaints. Mouse drags select by characters or
 * whole words, keys arrive through takeKey and keyDown, and pastes are asynchronous: paste asks
 * the window and counts the request, and WM_CLIPBOARDTEXT later brings the text.
 */
#include "gui/widgets/TextField.h"

#include "gui/component/Window.h"
#include "gui/drawer/TextLine.h"
#include "gui/text/FontSetting.h"
#include "gui/text/TextEngine.h"
#include "lang/Localizer.h"

#include <pango/pango.h>

#include <algorithm>

namespace s::gui::win {

using platform::LParam;
using platform::LResult;
using platform::Point;
using platform::Rect;
using platform::WParam;

namespace {

// Judged by the first line's resolved direction; a layout with no line counts as left-to-right.
bool isRightToLeft(PangoLayout* layout)
{
    PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
    return first != nullptr && first->resolved_dir == PANGO_DIRECTION_RTL;
}

}  // namespace

TextField::TextField()
{
    reset();
}

// m_pastesPending returns to zero so clipboard replies meant for an earlier use are dropped.
void TextField::reset()
{
    resetComponent();
    m_drawer.reset();
    m_edit.clear();
    m_placeholder.clear();
    m_placeholderId = -1;
    m_editable = true;
    m_scroll = 0;
    m_focused = false;
    m_caretOn = true;
    m_blinks = 0;
    m_dragging = false;
    m_byWords = false;
    m_dragWord = {};
    m_pastesPending = 0;
    m_font.resetProperties();
    m_placeholderFont.resetProperties();
    m_disabledFont.resetProperties();
    m_changeListeners.clear();
    inheritFromDrawer();
    measure();
}

// Change listeners are not told; only edited() tells them.
void TextField::setText(std::string_view text)
{
    m_edit.setText(text);
    caretMoved();
}

void TextField::setPlaceholder(std::string_view text)
{
    if (text == m_placeholder)
        return;
    m_placeholder = std::string(text);
    caretMoved();
}

void TextField::setPlaceholderId(int textId)
{
    m_placeholderId = textId;
    languageChanged();
}

// Without a localizer or a placeholder id the current placeholder stays.
void TextField::languageChanged()
{
    if (lang::Localizer* localizer = windowLocalizer(); localizer != nullptr && m_placeholderId >= 0)
        setPlaceholder(localizer->getText(m_placeholderId));
}

void TextField::setMaxLength(std::size_t characters)
{
    m_edit.setMaxLength(characters);
    caretMoved();
}

void TextField::select(std::size_t anchor, std::size_t caret)
{
    m_edit.select(anchor, caret);
    caretMoved();
}

void TextField::selectAll()
{
    m_edit.selectAll();
    caretMoved();
}

void TextField::setEditable(bool editable)
{
    m_editable = editable;
    redraw();
}

void TextField::setDrawer(drawer::ITextFieldDrawer* drawer, bool owned)
{
    if (m_drawer.choose(drawer, owned, windowSkin()))
        drawersChanged();
}

void TextField::drawersChanged()
{
    inheritFromDrawer();
    measure();
    caretMoved();
}

void TextField::inheritFromDrawer()
{
    using Role = drawer::ITextFieldDrawer::FontRole;
    m_font.inheritFrom(m_drawer.get().getSetting(Role::Normal));
    m_placeholderFont.inheritFrom(m_drawer.get().getSetting(Role::Placeholder));
    m_disabledFont.inheritFrom(m_drawer.get().getSetting(Role::Disabled));
}

// Height is one line of the normal font plus the inset above and below: a line of 18 with an inset
// of 3 gives 24.
void TextField::measure()
{
    const int height = drawer::lineHeight(m_font) + 2 * m_drawer.get().getInset(scale());
    setContentSizes(scaled(kMinimumWidth), height, scaled(kPreferredWidth), height);
    relayoutParent();
}

// A new width changes the room for the text, so the scroll is worked out again.
void TextField::geometryApplied(const Rect& before)
{
    Component::geometryApplied(before);
    caretMoved();
}

// Disabling during a drag ends it and releases the mouse.
void TextField::setEnabled(bool enabled)
{
    if (!enabled && m_dragging) {
        m_dragging = false;
        releaseMouse();
    }
    Component::setEnabled(enabled);
}

// The blink and the focused look require the focus and an active native window.
bool TextField::hasKeyboard() const
{
    return m_focused && m_window != nullptr && m_window->getNativeWindow() != nullptr &&
           m_window->getNativeWindow()->isActive();
}

// The area's right and bottom never fall below the inset, so a tiny field gets an empty area, not
// a negative one. An empty text with no placeholder has no layout, only a centred line height.
TextField::Line TextField::line() const
{
    Line l;
    const int inset = m_drawer.get().getInset(scale());
    l.area = Rect{inset, inset, std::max(inset, getWidth() - inset), std::max(inset, getHeight() - inset)};
    l.placeholder = m_edit.text().empty();
    if (l.placeholder && m_placeholder.empty()) {
        l.height = drawer::lineHeight(m_font);
        l.origin = {l.area.left, l.area.top + (l.area.height() - l.height) / 2};
        return l;
    }
    text::TextEngine& engine = text::TextEngine::forThisThread();
    l.layout = l.placeholder ? engine.layout(m_placeholder, m_placeholderFont, text::Flow::SingleLine, 0)
                             : engine.layout(m_edit.text(), m_font, text::Flow::SingleLine, 0);
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(l.layout, nullptr, &logical);
    l.width = logical.width;
    l.height = logical.height;
    l.rightToLeft = isRightToLeft(l.layout);
    // The placeholder stands at the side its script starts from; the text where it scrolled to.
    int x = m_scroll;
    if (l.placeholder)
        x = l.rightToLeft ? l.area.width() - l.width : 0;
    l.origin = {l.area.left + x, l.area.top + (l.area.height() - l.height) / 2};
    return l;
}

// For a right-to-left placeholder, origin.x minus the area's left is the area width minus the text
// width, so the caret lands on the area's last pixel column. For text, the strong cursor at the
// caret's byte index, in Pango units, is turned into pixels.
int TextField::caretOffsetX(const Line& l) const
{
    if (l.placeholder)
        return l.rightToLeft ? l.area.width() - 1 - (l.origin.x - l.area.left) : 0;
    PangoRectangle strong{};
    pango_layout_get_cursor_pos(l.layout, static_cast<int>(m_edit.caret()), &strong, nullptr);
    return PANGO_PIXELS(strong.x);
}

Rect TextField::caretRect() const
{
    return caretRectOf(line());
}

// The caret is kept inside the area horizontally, is one scaled pixel wide, at least one pixel
// high, and cut at the area's bottom.
Rect TextField::caretRectOf(const Line& l) const
{
    const int x = std::clamp(l.origin.x + caretOffsetX(l), l.area.left, std::max(l.area.left, l.area.right - 1));
    const int top = std::max(l.area.top, l.origin.y);
    return Rect{x, top, x + scaled(1), std::min(l.area.bottom, l.origin.y + std::max(l.height, 1))};
}

// The query is made at half the line's height, so only x decides. Pango gives a grapheme's start
// and a trailing count, and each trailing step advances one caret place; the result never passes
// the text's end.
std::size_t TextField::offsetAt(Point local) const
{
    const Line l = line();
    if (l.placeholder)
        return 0;
    int index = 0;
    int trailing = 0;
    pango_layout_xy_to_index(l.layout, (local.x - l.origin.x) * PANGO_SCALE, l.height * PANGO_SCALE / 2, &index,
                             &trailing);
    auto offset = static_cast<std::size_t>(std::max(index, 0));
    for (; trailing > 0; --trailing)
        offset = m_edit.nextCaretPlace(offset);
    return std::min(offset, m_edit.text().size());
}

// Room is the area width less one pixel for a caret after the last character. With a longer text,
// the first clamp brings the caret on screen and the second leaves no gap at either end: room 99,
// width 300, caret 250, scroll 0 gives -151 and then stays -151, so the caret sits at 99.
void TextField::caretMoved()
{
    const Line l = line();
    if (l.placeholder) {
        m_scroll = 0;
    } else {
        const int room = std::max(0, l.area.width() - 1);
        if (l.width <= room) {
            // Aligned to the side the text's script starts from, room left for the caret.
            m_scroll = l.rightToLeft ? room - l.width : 0;
        } else {
            const int caret = caretOffsetX(l);
            m_scroll = std::clamp(m_scroll, -caret, room - caret);
            m_scroll = std::clamp(m_scroll, room - l.width, 0);
        }
    }
    restartBlink();
    redraw();
}

// Listeners are told only when the edit reports a change; the caret is placed either way.
void TextField::edited(bool changed)
{
    caretMoved();
    if (changed)
        m_changeListeners.fire(this, kChanged);
}

// Any movement shows the caret at once; the blink timer runs only while the field has the
// keyboard.
void TextField::restartBlink()
{
    m_caretOn = true;
    m_blinks = 0;
    if (hasKeyboard())
        setTimer(kBlinkTimer, kBlinkMs);
}

LResult TextField::handleMessage(unsigned code, WParam wParam, LParam lParam)
{
    using namespace platform;
    switch (code) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        m_focused = code == WM_SETFOCUS;
        if (!m_focused)
            killTimer(kBlinkTimer);
        caretMoved();
        return 0;
    case WM_TIMER:
        if (wParam != kBlinkTimer)
            break;
        // Blinking stops with the caret on after kBlinks toggles or once the keyboard is gone;
        // only the caret's rectangle is repainted.
        if (!hasKeyboard() || ++m_blinks >= kBlinks) {
            m_caretOn = true;
            killTimer(kBlinkTimer);
        } else {
            m_caretOn = !m_caretOn;
        }
        {
            const Rect caret = caretRect();
            redrawRect(caret.left, caret.top, caret.width(), caret.height());
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!isEnabled())
            return 0;
        const Point at = pointFromLParam(lParam);
        m_dragging = true;
        captureMouse();
        // A double click selects the word under the pointer and drags by words; a single click
        // moves the caret, extending the selection when Shift is held.
        m_byWords = code == WM_LBUTTONDBLCLK;
        if (m_byWords) {
            m_dragWord = m_edit.wordAt(offsetAt(at));
            m_edit.select(m_dragWord.first, m_dragWord.second);
            caretMoved();
        } else {
            pointerAt(at, (wParam & MK_SHIFT) != 0);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        // Moves count only while the capture taken at the press is held.
        if (m_dragging && hasMouseCapture())
            pointerAt(pointFromLParam(lParam), true);
        return 0;
    case WM_LBUTTONUP:
        if (m_dragging) {
            m_dragging = false;
            releaseMouse();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture ends the drag without calling releaseMouse.
        m_dragging = false;
        return 0;
    case WM_CLIPBOARDTEXT:
        // Only the pastes this field asked for (a field from the pool asked for none).
        if (m_pastesPending == 0)
            return 0;
        // The pending count drops even when nothing is pasted: a zero wParam, a read-only field or
        // a disabled one.
        --m_pastesPending;
        if (wParam != 0 && m_editable && isEnabled())
            edited(m_edit.paste(*reinterpret_cast<const std::string*>(lParam)));
        return 0;
    default:
        break;
    }
    return Component::handleMessage(code, wParam, lParam);
}

// In word mode, with the double-clicked word at [10,15], a pointer in [3,7] selects 15 to 3 and a
// pointer in [20,25] selects 10 to 25.
void TextField::pointerAt(Point local, bool extend)
{
    const std::size_t offset = offsetAt(local);
    if (!m_byWords) {
        m_edit.moveTo(offset, extend);
    } else {
        // Whole words from the one double-clicked, towards the pointer.
        const auto word = m_edit.wordAt(offset);
        if (word.first < m_dragWord.first)
            m_edit.select(m_dragWord.second, word.first);
        else
            m_edit.select(m_dragWord.first, std::max(word.second, m_dragWord.second));
    }
    caretMoved();
}

bool TextField::takeKey(unsigned code, WParam virtualKey, LParam bits)
{
    // The typed text comes as a pointer in bits and a byte length in virtualKey. It is taken even
    // when nothing may be typed, so nothing else acts on it.
    if (code == platform::WM_TEXTINPUT) {
        if (m_editable && isEnabled())
            edited(m_edit.type(std::string_view(reinterpret_cast<const char*>(bits), static_cast<std::size_t>(virtualKey))));
        return true;
    }
    if (code != platform::WM_KEYDOWN)
        return false;
    return keyDown(static_cast<int>(virtualKey));
}

bool TextField::keyDown(int virtualKey)
{
    using namespace platform;
    // The modifier state is read from the native window's display, so without one no key is taken.
    if (m_window == nullptr || m_window->getNativeWindow() == nullptr)
        return false;
    const Display& display = m_window->getNativeWindow()->display();
    const bool control = display.isKeyDown(VK_CONTROL);
    const bool shift = display.isKeyDown(VK_SHIFT);
    const bool edits = m_editable && isEnabled();
    // Moving and copying keys work in a read-only field; only the editing keys check edits.
    // Shift+Delete cuts, Ctrl+Insert copies and Shift+Insert pastes.
    switch (virtualKey) {
    case VK_LEFT:
    case VK_RIGHT:
        moveHorizontally(virtualKey == VK_RIGHT, control, shift);
        return true;
    case VK_HOME:
        m_edit.moveTo(0, shift);
        caretMoved();
        return true;
    case VK_END:
        m_edit.moveTo(m_edit.text().size(), shift);
        caretMoved();
        return true;
    case VK_BACK:
        if (edits)
            edited(m_edit.deleteBackward(control));
        return true;
    case VK_DELETE:
        if (shift && !control)
            cut();
        else if (edits)
            edited(m_edit.deleteForward(control));
        return true;
    case VK_INSERT:
        if (control && !shift)
            copy();
        else if (shift && !control)
            paste();
        return true;
    case VK_ESCAPE:
    case VK_RETURN:
    case VK_TAB:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_APPS:
        // Left for other handlers: these keys are not taken by the field.
        return false;
    default:
        break;
    }
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        return false;
    if (!control)
        // A key that types: its text comes as WM_TEXTINPUT; nothing else acts on it.
        return true;
    switch (virtualKey) {
    case 'A':
        selectAll();
        return true;
    case 'C':
        copy();
        return true;
    case 'X':
        cut();
        return true;
    case 'V':
        paste();
        return true;
    case 'Z':
        // Ctrl+Shift+Z redoes like Ctrl+Y; Ctrl+Z undoes.
        if (edits)
            edited(shift ? m_edit.redo() : m_edit.undo());
        return true;
    case 'Y':
        if (edits)
            edited(m_edit.redo());
        return true;
    default:
        return false;
    }
}

// With a selection and no modifier, an arrow puts the caret on the selection's side it points
// towards; Control moves by words in the text's order. While the placeholder shows, the target
// stays at the caret.
void TextField::moveHorizontally(bool right, bool word, bool extend)
{
    const Line l = line();
    const std::size_t caret = m_edit.caret();
    // Towards the text's end is right in left-to-right text and left in right-to-left text.
    const bool forward = right != l.rightToLeft;
    std::size_t target = caret;
    if (m_edit.hasSelection() && !extend && !word) {
        target = forward ? m_edit.selectionEnd() : m_edit.selectionStart();
    } else if (word) {
        target = forward ? m_edit.nextWordStart(caret) : m_edit.previousWordStart(caret);
    } else if (!l.placeholder) {
        // The way the arrow points, through runs of either direction.
        int index = 0;
        int trailing = 0;
        // Pango moves the strong cursor one place on screen and reports an index below zero or
        // G_MAXINT when it leaves the line.
        pango_layout_move_cursor_visually(l.layout, TRUE, static_cast<int>(caret), 0, right ? 1 : -1, &index, &trailing);
        // Off the line: past the text's start or its end, whichever side that is on screen.
        if (index < 0)
            target = 0;
        else if (index == G_MAXINT)
            target = m_edit.text().size();
        else
            target = static_cast<std::size_t>(index);
        // Trailing positions are stepped past only for an index within the line.
        for (; trailing > 0 && index >= 0 && index != G_MAXINT; --trailing)
            target = m_edit.nextCaretPlace(target);
    }
    m_edit.moveTo(target, extend);
    caretMoved();
}

// Needs a selection and a window; otherwise nothing happens.
void TextField::copy()
{
    if (m_edit.hasSelection() && m_window != nullptr)
        m_window->offerClipboardText(std::string(m_edit.selectedText()));
}

void TextField::cut()
{
    if (!m_edit.hasSelection() || !m_editable || !isEnabled() || m_window == nullptr)
        return;
    // The text goes only once the clipboard holds it.
    if (m_window->offerClipboardText(std::string(m_edit.selectedText())))
        edited(m_edit.deleteSelection());
}

// Only requests the window accepts are counted, each matched later by one WM_CLIPBOARDTEXT.
void TextField::paste()
{
    if (m_editable && isEnabled() && m_window != nullptr && m_window->requestClipboardText(this))
        ++m_pastesPending;
}

void TextField::paint(cairo_t* cr)
{
    const Line l = line();
    drawer::TextFieldView view;
    view.rect = Rect::fromSize(0, 0, getWidth(), getHeight());
    view.textArea = l.area;
    view.layout = l.layout;
    // The placeholder keeps its own font even in a disabled field.
    view.font = l.placeholder ? &m_placeholderFont : isEnabled() ? &m_font : &m_disabledFont;
    view.origin = l.origin;
    view.placeholder = l.placeholder;
    view.selectionStart = m_edit.selectionStart();
    view.selectionEnd = m_edit.selectionEnd();
    view.focused = hasKeyboard();
    if (isCaretShown())
        view.caret = caretRectOf(l);
    view.enabled = isEnabled();
    view.editable = m_editable;
    m_drawer.get().paintField(cr, view);
}

// The placeholder is fetched from the localizer first, then the field is measured again.
void TextField::attachedToWindow()
{
    languageChanged();
    measure();
}

void TextField::detachingFromWindow()
{
    m_dragging = false;
    m_focused = false;
    // Dropping the count makes clipboard replies that arrive after leaving the window do nothing.
    m_pastesPending = 0;
}

TextField* makeTextField(int percentWidth, std::string_view placeholder)
{
    TextField* field = thread::take<TextField>();
    // A negative percentage keeps the width rule set by reset.
    if (percentWidth >= 0)
        field->setPercentWidth(percentWidth);
    field->setPlaceholder(placeholder);
    return field;
}

}  // namespace s::gui::win
