// An application window's global hot keys, registered by name on the window's frame; the
// window's hot-key listeners hear them.
#include "app/win/AppFrame.h"
#include "app/win/FrameState.h"
#include "gui/component/HotKeyAtoms.h"
#include "gui/component/Window.h"

#include <algorithm>

namespace s::app::win {

// Unregistering the name first makes a second registration under the same name replace the first.
// MOD_NOREPEAT is always added. A name with atom 0, or a window without a native window, leaves
// the result false with no report. The name is recorded only on success, so unregisterAllHotKeys
// releases only keys that are held.
bool AppFrame::registerHotKey(bool alt, bool ctrl, bool shift, bool win, int virtualKey, const std::string& name,
                              bool report)
{
    unregisterHotKey(name);
    const unsigned modifiers = platform::MOD_NOREPEAT | (alt ? platform::MOD_ALT : 0u) |
                               (ctrl ? platform::MOD_CONTROL : 0u) | (shift ? platform::MOD_SHIFT : 0u) |
                               (win ? platform::MOD_WIN : 0u);
    bool registered = false;
    m_window->runOnThread([&] {
        const int atom = gui::win::hotKeyAtom(name);
        platform::NativeWindow* native = m_window->getNativeWindow();
        if (atom == 0 || native == nullptr)
            return;
        const int error = native->registerHotKey(atom, modifiers, virtualKey);
        if (error == 0) {
            m_state->hotKeyNames.push_back(name);
            registered = true;
        } else if (report) {
            // The platform's error code leads the message, for example "(5) " and the key's
            // description.
            m_window->showInformation("(" + std::to_string(error) + ") " +
                                      gui::win::hotKeyTakenReport(alt, ctrl, shift, win, virtualKey));
        }
    });
    return registered;
}

void AppFrame::unregisterHotKey(const std::string& name)
{
    m_window->runOnThread([&] {
        if (platform::NativeWindow* native = m_window->getNativeWindow())
            native->unregisterHotKey(gui::win::hotKeyAtom(name));
        // Every copy of the name is removed, even when there is no native window to release the
        // key.
        std::erase(m_state->hotKeyNames, name);
    });
}

void AppFrame::unregisterAllHotKeys()
{
    m_window->runOnThread([&] {
        if (platform::NativeWindow* native = m_window->getNativeWindow()) {
            for (const std::string& name : m_state->hotKeyNames)
                native->unregisterHotKey(gui::win::hotKeyAtom(name));
        }
        // The list is cleared even without a native window, so nothing is released twice later.
        m_state->hotKeyNames.clear();
    });
}

}  // namespace s::app::win
