/*
 * Runs a modal message box on the calling thread and returns its answer. runMessageBox prints the
 * message to stderr instead when this thread is already making a box's window; otherwise it builds
 * a MessageBoxDialog and calls run. run creates the pooled window, adds the content, listens to
 * the buttons, close and keys, places the box, disables the owner and pumps the display until an
 * answer is chosen or the window is gone. onEvent routes those events into choose, which sets
 * m_done and m_answer for run to read after the loop.
 */
#include "gui/dialog/MessageBoxDialog.h"

#include "foundation/IEventListener.h"
#include "foundation/IPoolable.h"
#include "gui/component/Box.h"
#include "gui/component/ScreenPlacement.h"
#include "gui/component/Window.h"
#include "gui/dialog/MessageBoxContent.h"
#include "gui/dialog/MessageMark.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Image.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cstdio>

namespace s::gui::dialog {

namespace {

using namespace win;
using platform::Rect;

// A box being made on this thread: when its own window cannot be made, the toolkit's report of
// that failure is not shown as another box (which would fail the same way).
thread_local bool t_making = false;

class MessageBoxDialog final : public events::IEventListener {
public:
    MessageBoxDialog(platform::Display& display, platform::WindowId owner, MessageBoxKind kind)
        : m_display(display), m_owner(owner), m_kind(kind)
    {
    }

    bool run(const std::string& text, const MessageBoxStyle& style)
    {
        platform::NativeWindow* owner = m_display.findWindow(m_owner);
        m_window.reset(thread::take<Window>());
        // The owner id is kept only when that window exists on the display; otherwise the box has
        // no owner (0).
        m_window->setOwner(owner != nullptr ? m_owner : 0);
        m_window->setResizable(false);
        m_window->setClientEdge(false);
        m_window->setEasyDrag(true);
        m_window->setDoubleClickDefault(false);
        m_window->setTitle(style.title);
        m_window->bindLocalizer(style.localizer);
        m_window->setSkinner(style.skinner);
        // The flag is set only around createIn, so a failure report raised while the window is
        // being made goes to stderr instead of opening another box.
        t_making = true;
        const bool made = m_window->createIn(m_display);
        t_making = false;
        if (!made)
            return false;
        // In the taskbar only when it has no owner to be found by; above an owner kept on top.
        platform::NativeWindow* frame = m_window->getNativeWindow();
        frame->setShowInTaskbar(owner == nullptr);
        if (owner != nullptr && owner->isKeepOnTop())
            frame->setKeepOnTop(true);

        // The content is added before place, because fitMessageBox measures the parts in the
        // window's skin and scale.
        m_content = buildMessageBox(style.title, text, m_kind, style.localizer);
        m_window->add(m_content.root);
        for (Button* button : m_content.buttons)
            button->addClickListener(this);
        m_window->addCloseListener(this);
        m_window->addKeyListener(this);
        place(owner);
        // The mark is drawn only after place, because its pixel size is set by fitMessageBox.
        m_content.mark->setPicture(makeMessageMark(m_kind, m_content.mark->getWidth()), true);
        m_window->setFocus(m_content.buttons.front());

        const platform::WindowId self = m_window->getWindowId();
        // The owner's enabled state is recorded before disabling it, so an owner that was already
        // disabled stays disabled afterwards.
        const bool ownerWasEnabled = owner != nullptr && owner->isEnabled();
        if (owner != nullptr)
            owner->setEnabled(false);
        m_window->show(platform::SW_SHOW);
        // The loop also ends when the window has vanished from the display; m_done is then false
        // and run returns false.
        m_display.runUntil([&] { return m_done || m_display.findWindow(self) == nullptr; });
        // The owner takes input again before the box goes, so the desktop gives it the focus back.
        if (platform::NativeWindow* again = m_display.findWindow(m_owner)) {
            again->setEnabled(ownerWasEnabled);
            again->activate();
        }
        m_window.reset();
        // True only for an OK or Yes answer; a window that disappeared, or a No answer, gives
        // false.
        return m_done && m_answer;
    }

    int onEvent(base::IObject* source, int code) override
    {
        if (source == static_cast<base::IObject*>(m_window.get())) {
            if (code == static_cast<int>(WindowEvent::Close)) {
                // The window stays until the box is done with it.
                m_window->cancelClose();
                closeRequested();
            } else if (code == static_cast<int>(WindowEvent::Key)) {
                key(m_window->getLastKey());
            }
            return 0;
        }
        // buttons and answers are parallel vectors, so a click maps by index to its answer.
        for (std::size_t i = 0; i < m_content.buttons.size(); ++i) {
            if (source == static_cast<base::IObject*>(m_content.buttons[i]))
                choose(m_content.answers[i]);
        }
        return 0;
    }

private:
    // Centred on the owner (on the pointer's monitor without one), inside the work area there.
    void place(platform::NativeWindow* owner)
    {
        const platform::Point pointer = m_display.cursorPos();
        // Without an owner, the box is centred on the work area of the pointer's monitor, found
        // from a 1 × 1 rectangle at the pointer.
        const Rect around = owner != nullptr ? owner->bounds() : m_display.workArea(Rect::fromSize(pointer.x, pointer.y, 1, 1));
        const Rect work = m_display.workArea(around);
        // The window's edge, inside which its children start.
        const int edge = m_content.root->getOriginX();
        const platform::Point size = fitMessageBox(m_content, work, m_window->scale(), std::max(0, edge));
        // For example, an owner 800 wide at left 100 and a box 300 wide give a left edge of 100 +
        // 250 = 350; fittedInto then keeps the rectangle inside the work area.
        const Rect centred = Rect::fromSize(around.left + (around.width() - size.x) / 2,
                                            around.top + (around.height() - size.y) / 2, size.x, size.y);
        m_window->setFrameBounds(fittedInto(centred, work, false));
        m_window->doLayout();
    }

    void choose(bool answer)
    {
        m_answer = answer;
        m_done = true;
    }

    void closeRequested()
    {
        // A question ends only through its buttons or Y and N; close and Escape do nothing on it.
        // On any other kind they count as OK.
        if (m_kind != MessageBoxKind::Question)
            choose(true);
    }

    void key(int virtualKey)
    {
        switch (virtualKey) {
        case platform::VK_ESCAPE: closeRequested(); break;
        // Letter virtual-key codes equal the uppercase ASCII letters.
        case 'Y':
            if (m_kind == MessageBoxKind::Question)
                choose(true);
            break;
        case 'N':
            if (m_kind == MessageBoxKind::Question)
                choose(false);
            break;
        default: break;
        }
    }

    platform::Display& m_display;
    platform::WindowId m_owner;
    MessageBoxKind m_kind;
    thread::PooledPtr<Window> m_window;
    MessageBoxContent m_content;
    bool m_done = false;
    bool m_answer = false;
};

}  // namespace

bool runMessageBox(platform::Display& display, platform::WindowId owner, const std::string& text, MessageBoxKind kind,
                   const MessageBoxStyle& style)
{
    // A box requested while this thread is creating a box window is written to stderr and answered
    // false.
    if (t_making) {
        std::fprintf(stderr, "ostrel: %s: %s\n", style.title.c_str(), text.c_str());
        return false;
    }
    MessageBoxDialog dialog(display, owner, kind);
    return dialog.run(text, style);
}

}  // namespace s::gui::dialog
