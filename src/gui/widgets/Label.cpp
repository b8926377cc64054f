/*
 * Shows a text through a text drawer, either static or as a link, with five fonts: the main one is
 * always in use, and the disabled and three link fonts are built lazily by font(). setText and
 * showTemporaryText only send a record by message, and handleMessage passes it to applyText, which
 * compares, stores, measures and redraws. measure sets the content sizes from the main font and
 * empties the wrap cache, which resizeWithin fills per offered width when word wrap is on. A
 * temporary text keeps the text it replaced in m_savedText and restores it when the timer fires or
 * the label leaves its window.
 */
#include "gui/widgets/Label.h"

#include "gui/component/PrivateMessages.h"
#include "gui/component/Window.h"
#include "gui/drawer/ISkin.h"
#include "gui/text/FontSetting.h"
#include "lang/Localizer.h"
#include "platform/DesktopServices.h"

#include <algorithm>

namespace s::gui::win {

using platform::LParam;
using platform::LResult;
using platform::Point;
using platform::WParam;

namespace {

// What kLabelSetText and kLabelTemporaryText carry.
struct LabelText {
    // The record goes by address through WParam and the view refers to the caller's string, not a
    // copy.
    std::string_view text;
    bool redraw = true;
};
struct TemporaryText {
    std::string_view text;
    // Passed unchanged to setTimer for kTemporaryTimer.
    int milliseconds = 0;
};

// Number of widths whose wrapped extents are kept; at this size the whole cache is emptied before
// the next one is added.
constexpr std::size_t kWrapCacheLimit = 64;

// Font index i of m_fonts is paired with the drawer role of the same numeric value.
drawer::ITextDrawer::Role roleOf(std::size_t index)
{
    return static_cast<drawer::ITextDrawer::Role>(index);
}

}  // namespace

Label::Label()
{
    reset();
}

Label::~Label() = default;

// Brings a pooled label back to its first state; the drawer slot is reset before inheritFromDrawer
// so the fonts inherit from the drawer now in use.
void Label::reset()
{
    resetComponent();
    m_drawer.reset();
    m_text.clear();
    m_textId = -1;
    for (Font& f : m_fonts)
        f.resetProperties();
    // Only the main font counts as made, so the others are rebuilt from it on first use.
    m_fontMade = {true, false, false, false, false};
    m_link = false;
    m_linkTarget.clear();
    m_clicks.reset();
    m_savedText.clear();
    m_showingTemporary = false;
    m_wrapCache.clear();
    m_clickListeners.clear();
    inheritFromDrawer();
    measure();
}

// Const but fills the mutable arrays. A role's font is built once: it is cleared, takes the size
// code, weight, word wrap and end ellipsis only where they are explicit on the main font, then
// inherits the drawer's setting for its role. Main is marked made from the start, so it is
// returned untouched.
Font& Label::font(FontRole role) const
{
    const auto index = static_cast<std::size_t>(role);
    Font& f = m_fonts[index];
    if (!m_fontMade[index]) {
        const Font& main = m_fonts[0];
        f.resetProperties();
        if (main.isExplicit(FontBase::kSizeCode))
            f.setSizeCode(main.getSizeCode());
        if (main.isExplicit(FontBase::kWeight))
            f.setWeight(main.getWeight());
        if (main.isExplicit(FontBase::kWordWrap))
            f.setWordWrap(main.isWordWrap());
        if (main.isExplicit(FontBase::kEndEllipsis))
            f.setEndEllipsis(main.isEndEllipsis());
        f.inheritFrom(textDrawer().getSetting(roleOf(index)));
        m_fontMade[index] = true;
    }
    return f;
}

// Disabled wins over link state; an enabled non-link label always paints with the main font.
const Font& Label::fontForState() const
{
    if (!isEnabled())
        return font(FontRole::Disabled);
    if (!m_link)
        return m_fonts[0];
    switch (m_clicks.stateOf()) {
    case MouseState::Hover: return font(FontRole::LinkHover);
    case MouseState::Pressed: return font(FontRole::LinkPressed);
    default: return font(FontRole::Link);
    }
}

// Reading the link fonts through font() builds any not yet made, so the colours land on fonts that
// will not be rebuilt later.
void Label::setLinkColours(Colour normal, Colour hover, Colour pressed)
{
    change([&] {
        font(FontRole::Link).setTextColour(normal);
        font(FontRole::LinkHover).setTextColour(hover);
        font(FontRole::LinkPressed).setTextColour(pressed);
    });
}

// Fonts not yet made are skipped; when made later they copy word wrap from the main font if it is
// explicit there. The main font is always made, so it always takes the value.
void Label::setWordWrap(bool on)
{
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fontMade[i])
            m_fonts[i].setWordWrap(on);
    }
    fontsChanged();
}

void Label::setEllipsis(bool on)
{
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fontMade[i])
            m_fonts[i].setEndEllipsis(on);
    }
    fontsChanged();
}

void Label::setFontSizeCode(int code)
{
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fontMade[i])
            m_fonts[i].setSizeCode(code);
    }
    fontsChanged();
}

// True only when the text differed from the one shown, as applyText reports through the message
// result.
bool Label::setText(std::string_view text, bool redraw)
{
    LabelText record{text, redraw};
    return sendMessage(msg::kLabelSetText, reinterpret_cast<WParam>(&record)) != 0;
}

void Label::showTemporaryText(std::string_view text, int milliseconds)
{
    TemporaryText record{text, milliseconds};
    sendMessage(msg::kLabelTemporaryText, reinterpret_cast<WParam>(&record));
}

// An equal text returns false with no measuring or painting; otherwise measure also lays out the
// parent again.
bool Label::applyText(std::string_view text, bool redrawNow)
{
    if (text == m_text)
        return false;
    m_text = std::string(text);
    measure();
    if (redrawNow)
        redraw();
    return true;
}

void Label::setTextId(int id)
{
    m_textId = id;
    fetchText();
}

// Does nothing without a text id or a reachable localizer. While a temporary text is shown, the
// localized text becomes the one restored afterwards instead of replacing it now.
void Label::fetchText()
{
    lang::Localizer* localizer = windowLocalizer();
    if (m_textId < 0 || localizer == nullptr)
        return;
    const std::string& text = localizer->getText(m_textId);
    if (m_showingTemporary)
        m_savedText = text;
    else
        applyText(text, true);
}

void Label::fontsChanged()
{
    measure();
    redraw();
}

// Measured with the main font whatever the state; the wrap cache is emptied because its extents
// belong to the old text or font.
void Label::measure()
{
    const drawer::TextSizes sizes = textDrawer().measure(m_text, m_fonts[0]);
    setContentSizes(sizes.minWidth, sizes.minHeight, sizes.prefWidth, sizes.prefHeight);
    m_wrapCache.clear();
    relayoutParent();
}

// Without word wrap the component's own sizing applies. With it, e.g. a minimum width of 80 and an
// offer of 50 gives width 80, looked up or measured in the cache under 80.
void Label::resizeWithin(int width, int height)
{
    if (!m_fonts[0].isWordWrap()) {
        Component::resizeWithin(width, height);
        return;
    }
    // Never narrower than the widest word (or the fixed width): a word is broken only when it is
    // wider than the label may be.
    width = std::max(width, getMinWidth());
    auto found = m_wrapCache.find(width);
    if (found == m_wrapCache.end()) {
        if (m_wrapCache.size() >= kWrapCacheLimit)
            m_wrapCache.clear();
        found = m_wrapCache.emplace(width, textDrawer().measureWrapped(m_text, m_fonts[0], width)).first;
    }
    // A fixed height holds: the lines below it are cut, not laid over what follows.
    setSize(found->second.width, fixedHeightPixels() >= 0 ? fixedHeightPixels() : found->second.height);
}

// Fonts not made yet are skipped; font() inherits for them when it builds them.
void Label::inheritFromDrawer()
{
    const drawer::ITextDrawer& source = textDrawer();
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fontMade[i])
            m_fonts[i].inheritFrom(source.getSetting(roleOf(i)));
    }
}

// drawersChanged runs only when choose returns true.
void Label::setTextDrawer(drawer::ITextDrawer* drawer, bool owned)
{
    if (m_drawer.choose(drawer, owned, windowSkin()))
        drawersChanged();
}

void Label::drawersChanged()
{
    inheritFromDrawer();
    fontsChanged();
}

// Cancelling the click tracking keeps a press begun under the old mode from finishing as a click.
void Label::setLink(bool on)
{
    m_link = on;
    m_clicks.cancel();
    redraw();
}

// A static label lets the pointer through to what lies under it.
int Label::hitTest(Point) const
{
    return m_link ? platform::HTCLIENT : platform::HTTRANSPARENT;
}

platform::Cursor Label::cursorAt(Point) const
{
    return m_link ? platform::Cursor::Hand : platform::Cursor::Arrow;
}

// For a link, m_clicks sees the message first; a message it takes returns 0 without reaching the
// switch, and follows the link when clicked is 0.
LResult Label::handleMessage(unsigned code, WParam wParam, LParam lParam)
{
    if (m_link) {
        if (const Clicks clicks = m_clicks.handle(code, wParam, lParam); clicks.taken) {
            if (clicks.clicked == 0)
                follow();
            return 0;
        }
    }
    switch (code) {
    case msg::kLabelSetText: {
        const auto* record = reinterpret_cast<const LabelText*>(wParam);
        return applyText(record->text, record->redraw) ? 1 : 0;
    }
    // Ignored outside a window. The saved text is taken only for the first of a run: with "A"
    // shown, then "B" and "C" as temporary texts, "A" returns after C's time.
    case msg::kLabelTemporaryText: {
        if (m_window == nullptr)
            return 0;
        const auto* record = reinterpret_cast<const TemporaryText*>(wParam);
        killTimer(kTemporaryTimer);
        if (!m_showingTemporary) {
            m_savedText = m_text;
            m_showingTemporary = true;
        }
        applyText(record->text, true);
        setTimer(kTemporaryTimer, record->milliseconds);
        return 0;
    }
    // The timer is killed so it fires once per temporary text.
    case platform::WM_TIMER:
        if (wParam == kTemporaryTimer) {
            killTimer(kTemporaryTimer);
            if (m_showingTemporary) {
                m_showingTemporary = false;
                applyText(m_savedText, true);
            }
        }
        return 0;
    default:
        return Component::handleMessage(code, wParam, lParam);
    }
}

// The desktop opens the target only when the window, its desktop service and a non-empty target
// all exist; the click listeners are told in every case.
void Label::follow()
{
    // The desktop of the window the label is in.
    const Window* window = getWindow();
    if (platform::DesktopServices* desktop = window != nullptr ? window->services().desktop : nullptr;
        desktop != nullptr && !m_linkTarget.empty())
        desktop->openWithDesktop(m_linkTarget, {});
    m_clickListeners.fire(this, kClicked);
}

// Enter is taken for a link even when repeated, but only the first press, without the repeat bit,
// follows it.
bool Label::takeKey(unsigned code, WParam virtualKey, LParam bits)
{
    if (!m_link || code != platform::WM_KEYDOWN || virtualKey != platform::VK_RETURN)
        return false;
    if ((static_cast<std::uint32_t>(bits) & platform::KF_REPEAT) == 0)
        follow();
    return true;
}

void Label::paint(cairo_t* cr)
{
    paintBackground(cr);
    textDrawer().draw(cr, m_text, fontForState(), platform::Rect::fromSize(0, 0, getWidth(), getHeight()));
}

// Measures even when fetchText found no new text, since applyText measures only on a change.
void Label::attachedToWindow()
{
    fetchText();
    measure();
}

// The saved text goes straight into m_text, with no measuring or painting.
void Label::detachingFromWindow()
{
    killTimer(kTemporaryTimer);
    if (m_showingTemporary) {
        m_showingTemporary = false;
        m_text = m_savedText;
    }
    m_clicks.cancel();
}

void Label::languageChanged()
{
    fetchText();
}

Label* makeLabel(std::string_view text, bool ellipsis, int sizeCode)
{
    Label* label = thread::take<Label>();
    label->setText(text, true);
    label->setWordWrap(false);
    label->setEllipsis(ellipsis);
    label->setFontSizeCode(sizeCode);
    return label;
}

// The text appears only once a localizer is reachable, through attachedToWindow or
// languageChanged.
Label* makeLabelById(int textId, bool wordWrap, int sizeCode)
{
    Label* label = thread::take<Label>();
    label->setTextId(textId);
    label->setWordWrap(wordWrap);
    label->setEllipsis(false);
    label->setFontSizeCode(sizeCode);
    return label;
}

}  // namespace s::gui::win
