/*
 * A check box whose drawer both measures and paints it, using a normal and a disabled font
 * inherited from that drawer. A mouse click through m_clicks, or Space, becomes a reflected click.
 * On an enabled box, userToggled() then flips the state and fires the checked or unchecked
 * listeners. Four binder slots tie other targets' enabling to those listener lists and are
 * released on reset and destruction. setChecked() changes the state without firing listeners. With
 * word wrap on, resizeWithin() measures the wrapped text at the width offered.
 */
#include "gui/widgets/CheckBox.h"

#include "gui/component/PrivateMessages.h"
#include "gui/component/Window.h"
#include "gui/text/FontSetting.h"

#include <algorithm>

namespace s::gui::win {

using platform::LParam;
using platform::LResult;
using platform::Point;
using platform::Rect;
using platform::WParam;

CheckBox::CheckBox()
{
    reset();
}

CheckBox::~CheckBox()
{
    // Each binder slot is released so nothing stays bound to this box's listener lists.
    events::releaseBinder(m_enablerOnChecked);
    events::releaseBinder(m_enablerOnUnchecked);
    events::releaseBinder(m_disablerOnChecked);
    events::releaseBinder(m_disablerOnUnchecked);
}

void CheckBox::reset()
{
    resetComponent();
    m_drawer.reset();
    resetCaption();
    m_font.resetProperties();
    m_disabledFont.resetProperties();
    m_checked = false;
    m_notify = true;
    m_clicks.reset();
    m_checkedListeners.clear();
    m_uncheckedListeners.clear();
    // Bindings from the previous use are dropped along with the listeners.
    events::releaseBinder(m_enablerOnChecked);
    events::releaseBinder(m_enablerOnUnchecked);
    events::releaseBinder(m_disablerOnChecked);
    events::releaseBinder(m_disablerOnUnchecked);
    // The fonts take the drawer's settings before measure() uses them.
    inheritFromDrawer();
    measure();
}

void CheckBox::setWordWrap(bool on)
{
    // Both fonts carry the flag, but resizeWithin() reads it from the normal one.
    m_font.setWordWrap(on);
    m_disabledFont.setWordWrap(on);
    measure();
    redraw();
}

void CheckBox::captionChanged()
{
    measure();
    redraw();
}

void CheckBox::setTextColour(Colour colour)
{
    // Only the normal font changes, so the disabled font keeps its inherited colour. Colour
    // doesn't change the size, so there is no measure.
    m_font.setTextColour(colour);
    redraw();
}

void CheckBox::setChecked(bool on)
{
    // Setting the state in code fires no listeners; only userToggled() does.
    if (m_checked == on)
        return;
    m_checked = on;
    redraw();
}

void CheckBox::setCheckedSilently(bool on)
{
    const bool notify = m_notify;
    m_notify = false;
    setChecked(on);
    m_notify = notify;
}

void CheckBox::userToggled()
{
    // The state flips and redraws before listeners run, so they see the new state.
    m_checked = !m_checked;
    redraw();
    // With m_notify false, the toggle still happens but no listener is told.
    if (!m_notify)
        return;
    if (m_checked)
        m_checkedListeners.fire(this, kChecked);
    else
        m_uncheckedListeners.fire(this, kUnchecked);
}

void CheckBox::enableWhenChecked(events::IBindTarget* target)
{
    events::bindTarget(m_enablerOnChecked, this, m_checkedListeners, target);
}

void CheckBox::disableWhenUnchecked(events::IBindTarget* target)
{
    events::bindTarget(m_disablerOnUnchecked, this, m_uncheckedListeners, target);
}

// Binds the target to both lists, so it is enabled on check and disabled on uncheck.
void CheckBox::enableWhileChecked(events::IBindTarget* target)
{
    enableWhenChecked(target);
    disableWhenUnchecked(target);
}

void CheckBox::enableWhenUnchecked(events::IBindTarget* target)
{
    events::bindTarget(m_enablerOnUnchecked, this, m_uncheckedListeners, target);
}

void CheckBox::disableWhenChecked(events::IBindTarget* target)
{
    events::bindTarget(m_disablerOnChecked, this, m_checkedListeners, target);
}

// The same pairing as enableWhileChecked with the lists swapped.
void CheckBox::enableWhileUnchecked(events::IBindTarget* target)
{
    enableWhenUnchecked(target);
    disableWhenChecked(target);
}

void CheckBox::setDrawer(drawer::ICheckBoxDrawer* drawer, bool owned)
{
    if (m_drawer.choose(drawer, owned, windowSkin()))
        drawersChanged();
}

void CheckBox::drawersChanged()
{
    inheritFromDrawer();
    measure();
    redraw();
}

void CheckBox::inheritFromDrawer()
{
    m_font.inheritFrom(m_drawer.get().getSetting(drawer::ICheckBoxDrawer::FontRole::Normal));
    m_disabledFont.inheritFrom(m_drawer.get().getSetting(drawer::ICheckBoxDrawer::FontRole::Disabled));
}

void CheckBox::measure()
{
    // The normal font sizes the box even while it is disabled.
    const drawer::TextSizes sizes = m_drawer.get().measure(getText(), m_font);
    setContentSizes(sizes.minWidth, sizes.minHeight, sizes.prefWidth, sizes.prefHeight);
    relayoutParent();
}

void CheckBox::resizeWithin(int width, int height)
{
    if (!m_font.isWordWrap()) {
        Component::resizeWithin(width, height);
        return;
    }
    // Never narrower than the widest word: words are not broken to fit a narrow column.
    const text::Extent wrapped = m_drawer.get().measureWrapped(getText(), m_font, std::max(width, getMinWidth()));
    // With a minimum width of 80 and 50 offered, the text is wrapped at 80 and the box takes the
    // extent measured there.
    setSize(wrapped.width, wrapped.height);
}

void CheckBox::setEnabled(bool enabled)
{
    if (!enabled)
        m_clicks.cancel();
    Component::setEnabled(enabled);
}

LResult CheckBox::handleMessage(unsigned code, WParam wParam, LParam lParam)
{
    if (const Clicks clicks = m_clicks.handle(code, wParam, lParam); clicks.taken) {
        // When clicks.clicked is 0, the mouse input becomes a reflected click, the same path Space
        // takes.
        if (clicks.clicked == 0)
            handleMessage(msg::kReflectedClick, 0, 0);
        return 0;
    }
    if (code == msg::kReflectedClick) {
        // A disabled box ignores the click but still reports it handled.
        if (isEnabled())
            userToggled();
        return 0;
    }
    return Component::handleMessage(code, wParam, lParam);
}

bool CheckBox::takeKey(unsigned code, WParam virtualKey, LParam bits)
{
    // Only Space toggles, and Enter returns false.
    if (code != platform::WM_KEYDOWN || virtualKey != platform::VK_SPACE)
        return false;
    // A held Space repeats key-downs, and only the first one toggles. The repeats are still
    // consumed.
    if ((static_cast<std::uint32_t>(bits) & platform::KF_REPEAT) == 0)
        handleMessage(msg::kReflectedClick, 0, 0);
    return true;
}

void CheckBox::paint(cairo_t* cr)
{
    paintBackground(cr);
    const Rect rect = Rect::fromSize(0, 0, getWidth(), getHeight());
    // The disabled font is used whenever the box is disabled.
    const Font& font = isEnabled() ? m_font : m_disabledFont;
    m_drawer.get().drawCheckBox(cr, rect, getText(), font, m_checked, isEnabled(), m_clicks.stateOf());
}

void CheckBox::attachedToWindow()
{
    // measure() follows languageChanged so the size fits the caption as that call leaves it.
    languageChanged();
    measure();
}

void CheckBox::detachingFromWindow()
{
    m_clicks.cancel();
}

CheckBox* makeCheckBox(std::string_view text, bool checked)
{
    CheckBox* box = thread::take<CheckBox>();
    box->setText(text);
    // Set silently so the initial state fires no listener. Word wrap is turned off explicitly.
    box->setCheckedSilently(checked);
    box->setWordWrap(false);
    return box;
}

CheckBox* makeCheckBoxById(int textId, bool checked)
{
    CheckBox* box = thread::take<CheckBox>();
    box->setTextId(textId);
    box->setCheckedSilently(checked);
    box->setWordWrap(false);
    return box;
}

}  // namespace s::gui::win
