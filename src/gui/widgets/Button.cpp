/*
 * A push, toggle or glyph button that also serves as the window's size grip when its caption is
 * the resizer glyph. Three fonts (normal, disabled, pushed) take their settings from the drawer,
 * and the setters change all three together. The caption is measured on one line with the thread's
 * TextEngine, plus padding. Mouse input goes through m_clicks, and handleMessage turns its result
 * into press listeners and reflected click or double-click messages. Those messages run click(),
 * which fires the listeners and updates the toggle state. paint() hands the current state to the
 * drawer as a ButtonFace.
 */
#include "gui/widgets/Button.h"

#include "gui/component/PrivateMessages.h"
#include "gui/component/Window.h"
#include "gui/drawer/ISkin.h"
#include "gui/text/FontSetting.h"

#include <cairo.h>

#include <algorithm>

namespace s::gui::win {

using platform::LParam;
using platform::LResult;
using platform::Point;
using platform::Rect;
using platform::WParam;

namespace {

// The padding a button's text gets inside its frame, at 96 DPI.
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 4;

}  // namespace

Button::Button()
{
    reset();
}

Button::~Button() = default;

void Button::reset()
{
    // A press in progress is cancelled before the state it depends on is reset.
    m_clicks.cancel();
    resetComponent();
    m_drawer.reset();
    resetCaption();
    for (Font& f : m_fonts)
        f.resetProperties();
    m_toggle = m_twoWay = m_inverted = m_fourthFlag = false;
    m_pushed = false;
    m_default = false;
    m_drawerFlag = true;
    m_clicks.reset();
    m_clicks.setDoubleClickIsClick(true);
    m_dragOrigin = {};
    m_dragStartBounds = {};
    m_clickListeners.clear();
    m_afterClickListeners.clear();
    m_pressListeners.clear();
    // Runs after the drawer and fonts are reset, so the fonts take the default drawer's settings,
    // and before measure(), which uses them.
    inheritFromDrawer();
    measure();
}

void Button::captionChanged()
{
    // The size grip has no clicks: the second press of a double click starts a drag like the first.
    m_clicks.setDoubleClickIsClick(!isResizer());
    // The size is recomputed from the new caption before the redraw.
    measure();
    redraw();
}

void Button::setFontSizeCode(int code)
{
    // Each setter goes through forFonts, which changes all three fonts, then remeasures and
    // redraws once.
    forFonts([code](Font& f) { f.setSizeCode(code); });
}

void Button::setFace(std::string_view face)
{
    forFonts([face](Font& f) { f.setFace(face); });
}

void Button::setTextColour(Colour colour)
{
    forFonts([colour](Font& f) { f.setTextColour(colour); });
}

void Button::setBold(bool on)
{
    forFonts([on](Font& f) { f.setBold(on); });
}

void Button::setItalic(bool on)
{
    forFonts([on](Font& f) { f.setItalic(on); });
}

void Button::setUnderline(bool on)
{
    forFonts([on](Font& f) { f.setUnderline(on); });
}

void Button::setStrikeOut(bool on)
{
    forFonts([on](Font& f) { f.setStrikeOut(on); });
}

void Button::setWeight(int weight)
{
    forFonts([weight](Font& f) { f.setWeight(weight); });
}

void Button::setQuality(int quality)
{
    forFonts([quality](Font& f) { f.setQuality(quality); });
}

void Button::measure()
{
    // The normal font sizes the button in every state. At 96 DPI, for example, a 60 by 15 caption
    // gives 76 by 23, used as both the minimum and preferred size.
    const text::Extent extent =
        text::TextEngine::forThisThread().measure(getText(), m_fonts[0], text::Flow::SingleLine, 0);
    const int width = extent.width + 2 * scaled(kPaddingX);
    const int height = extent.height + 2 * scaled(kPaddingY);
    setContentSizes(width, height, width, height);
    // The parent lays out again because the size may have changed.
    relayoutParent();
}

void Button::setDrawer(drawer::IButtonDrawer* drawer, bool owned)
{
    // Fonts and size are redone only when choose() reports a change.
    if (m_drawer.choose(drawer, owned, windowSkin()))
        drawersChanged();
}

void Button::drawersChanged()
{
    inheritFromDrawer();
    measure();
    redraw();
}

void Button::inheritFromDrawer()
{
    // The order matches m_fonts' indices. Each role is cast by value to the drawer's FontRole, so
    // both enums must list the roles in the same order.
    static constexpr FontRole kRoles[] = {FontRole::Normal, FontRole::Disabled, FontRole::Pushed};
    for (FontRole role : kRoles) {
        m_fonts[static_cast<std::size_t>(role)].inheritFrom(
            m_drawer.get().getSetting(static_cast<drawer::IButtonDrawer::FontRole>(role)));
    }
}

void Button::setDrawerFlag(bool on)
{
    m_drawerFlag = on;
    redraw();
}

void Button::setToggle(bool on, bool twoWay, bool inverted, bool flag)
{
    m_toggle = on;
    m_twoWay = twoWay;
    m_inverted = inverted;
    m_fourthFlag = flag;
    redraw();
}

void Button::setPushed(bool on)
{
    // An unchanged state skips the redraw.
    if (m_pushed == on)
        return;
    m_pushed = on;
    redraw();
}

void Button::setDefaultStyle(bool on)
{
    // Sent as a message, so handleMessage sets m_default and redraws whether the change comes from
    // here or from elsewhere.
    sendMessage(on ? msg::kSetDefaultStyle : msg::kClearDefaultStyle);
}

void Button::setEnabled(bool enabled)
{
    // A disabled button drops any press in progress.
    if (!enabled)
        m_clicks.cancel();
    Component::setEnabled(enabled);
}

int Button::hitTest(Point) const
{
    // Transparent while disabled or while a one-way toggle is pushed, so the pointer reaches
    // whatever lies beneath.
    if (!isEnabled() || (m_toggle && !m_twoWay && m_pushed))
        return platform::HTTRANSPARENT;
    return platform::HTCLIENT;
}

platform::Cursor Button::cursorAt(Point) const
{
    return isResizer() ? platform::Cursor::SizeNWSE : platform::Cursor::Arrow;
}

void Button::click()
{
    // Click listeners run before the toggle state changes and see the old m_pushed. After-click
    // listeners see the new one.
    m_clickListeners.fire(this, kClicked);
    if (m_toggle && isEnabled()) {
        // A two-way toggle flips, while a one-way toggle only ever pushes, so clicking a pushed
        // one-way toggle leaves it pushed.
        m_pushed = m_twoWay ? !m_pushed : true;
        redraw();
    }
    // A pushed one-way toggle takes no more hits: the pointer is let go, so what lies beneath
    // gets the next press.
    if (hitTest({0, 0}) == platform::HTTRANSPARENT)
        m_clicks.cancel();
    m_afterClickListeners.fire(this, kAfterClick);
}

void Button::resizeWindowTo(Point screen)
{
    // Also returns when the pointer is back where the drag began, since there is nothing to
    // resize.
    if (m_window == nullptr || m_window->getNativeWindow() == nullptr || screen == m_dragOrigin)
        return;
    // Adds the pointer's movement to the start bounds. For example, with right at 400 and a drag
    // from x 390 to 420, right becomes 430.
    Rect wanted = m_dragStartBounds;
    wanted.right += screen.x - m_dragOrigin.x;
    wanted.bottom += screen.y - m_dragOrigin.y;
    // WM_SIZING is sent first with the rect passed by address, so the native window can adjust it
    // before setFrameBounds applies it.
    m_window->getNativeWindow()->send(platform::WM_SIZING, platform::WMSZ_BOTTOMRIGHT, reinterpret_cast<LParam>(&wanted));
    m_window->setFrameBounds(wanted);
}

LResult Button::handleMessage(unsigned code, WParam wParam, LParam lParam)
{
    // Read before m_clicks.handle changes what held() reports, so it describes the grip as it was
    // when this message arrived.
    const bool gripHeld = isResizer() && m_clicks.held() == 0;
    const Clicks clicks = m_clicks.handle(code, wParam, lParam);
    if (clicks.taken) {
        const Point local = platform::pointFromLParam(lParam);
        const Point screen{getScreenX() + local.x, getScreenY() + local.y};
        if (isResizer()) {
            // When clicks.pressed is 0, the grip records the screen point and window bounds that
            // later moves are measured from.
            if (clicks.pressed == 0 && m_window != nullptr) {
                m_dragOrigin = screen;
                m_dragStartBounds =
                    Rect::fromSize(m_window->getX(), m_window->getY(), m_window->getWidth(), m_window->getHeight());
            } else if (gripHeld && (clicks.dragged || code == platform::WM_LBUTTONUP)) {
                // Drags and the button release resize the window from the values recorded at the
                // press.
                resizeWindowTo(screen);
            }
        }
        // The second press of a double click is reported as a double click, as a native button
        // notifies it: a press and a click at once.
        if (clicks.doubleClick && clicks.clicked == 0)
            handleMessage(msg::kReflectedDoubleClick, 0, 0);
        else if (clicks.pressed == 0)
            m_pressListeners.fire(this, kPressed);
        // While the button stays pressed, a repeated of 0 calls the press listeners again, which
        // is how auto-repeat reaches them.
        if (clicks.repeated == 0 && m_clicks.stateOf() == MouseState::Pressed)
            m_pressListeners.fire(this, kPressed);
        if (clicks.clicked == 0 && !clicks.doubleClick)
            handleMessage(msg::kReflectedClick, 0, 0);
        // Input taken by m_clicks is not passed on to Component.
        return 0;
    }
    switch (code) {
    case msg::kReflectedClick:
        click();
        return 0;
    case msg::kReflectedDoubleClick:
        // A double click counts as a press followed by a click.
        m_pressListeners.fire(this, kPressed);
        click();
        return 0;
    case msg::kSetDefaultStyle:
    case msg::kClearDefaultStyle:
        // Both messages share one case: kSetDefaultStyle sets the flag and kClearDefaultStyle
        // clears it.
        m_default = code == msg::kSetDefaultStyle;
        redraw();
        return 0;
    default:
        return Component::handleMessage(code, wParam, lParam);
    }
}

bool Button::isFocusable() const
{
    // Focusable only when shown, not the size grip, and taking hits according to hitTest.
    return isShown() && !isResizer() && hitTest({0, 0}) != platform::HTTRANSPARENT;
}

bool Button::takeKey(unsigned code, WParam virtualKey, LParam bits)
{
    // Only key-down of Space or Enter is handled, and every other key returns false.
    if (code != platform::WM_KEYDOWN || (virtualKey != platform::VK_SPACE && virtualKey != platform::VK_RETURN))
        return false;
    // A held key repeats its presses: one click for the key.
    if ((static_cast<std::uint32_t>(bits) & platform::KF_REPEAT) == 0 && isEnabled()) {
        m_pressListeners.fire(this, kPressed);
        handleMessage(msg::kReflectedClick, 0, 0);
    }
    // Returns true for key repeats and disabled buttons too, so the key is consumed either way.
    return true;
}

void Button::paint(cairo_t* cr)
{
    paintBackground(cr);
    // inverted flips the shown state, so a button that is pushed and inverted draws as not pushed.
    const bool shownPushed = m_pushed != m_inverted;
    drawer::ButtonFace face;
    face.rect = Rect::fromSize(0, 0, getWidth(), getHeight());
    // A pushed one-way toggle takes no hits, so it shows no hover or press.
    face.mouseState = m_toggle && !m_twoWay && m_pushed ? MouseState::Normal : m_clicks.stateOf();
    face.text = getText();
    face.drawerFlag = m_drawerFlag;
    // Disabled wins over pushed, so a disabled pushed button uses the disabled font.
    face.font = !isEnabled() ? &m_fonts[1] : (shownPushed ? &m_fonts[2] : &m_fonts[0]);
    face.enabled = isEnabled();
    face.pushed = shownPushed;
    face.fourthFlag = m_fourthFlag;
    face.isDefault = m_default;
    m_drawer.get().drawButton(cr, face);
}

void Button::attachedToWindow()
{
    // measure() runs after languageChanged so the size comes from the caption as that call leaves
    // it.
    languageChanged();
    measure();
}

void Button::detachingFromWindow()
{
    // Drops any press in progress when the button leaves its window.
    m_clicks.cancel();
}

Button* makeButton(std::string_view textOrGlyph, int fixedWidth, int fixedHeight)
{
    // Taken from the thread's pool. Both fixed sizes are set exactly as given.
    Button* button = thread::take<Button>();
    button->setText(textOrGlyph);
    button->setEnabledFlag(true);
    button->setFixedWidth(fixedWidth);
    button->setFixedHeight(fixedHeight);
    return button;
}

Button* makeButtonById(int textId, int percentWidth, int fixedHeight)
{
    Button* button = thread::take<Button>();
    button->setTextId(textId);
    button->setEnabledFlag(true);
    // A negative value leaves that size as reset set it.
    if (percentWidth >= 0)
        button->setPercentWidth(percentWidth);
    if (fixedHeight >= 0)
        button->setFixedHeight(fixedHeight);
    return button;
}

}  // namespace s::gui::win
