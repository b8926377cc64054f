// Global hot keys: passive grabs on the root for every combination of the lock modifiers.
#include "platform/x11/X11Display.h"

#include "platform/ErrorCodes.h"
#include "platform/Messages.h"
#include "platform/x11/ErrorTrap.h"
#include "platform/x11/Keys.h"

#include <X11/keysym.h>

#include <algorithm>

namespace s::platform::x11 {

namespace {

// The X modifier mask of MOD_* hot-key modifiers.
unsigned modifierMask(unsigned modifiers)
{
    unsigned mask = 0;
    if (modifiers & MOD_ALT)
        mask |= Mod1Mask;
    if (modifiers & MOD_CONTROL)
        mask |= ControlMask;
    if (modifiers & MOD_SHIFT)
        mask |= ShiftMask;
    if (modifiers & MOD_WIN)
        mask |= Mod4Mask;
    return mask;
}

constexpr unsigned kHotKeyModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

}  // namespace

void X11Display::readLockMasks()
{
    // Num Lock sits on whichever modifier the keyboard map gives it (usually Mod2).
    unsigned numLock = 0;
    const ::KeyCode numLockKey = XKeysymToKeycode(m_x, XK_Num_Lock);
    if (XModifierKeymap* map = XGetModifierMapping(m_x)) {
        for (int modifier = 0; numLockKey != 0 && modifier < 8; ++modifier) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                if (map->modifiermap[modifier * map->max_keypermod + k] == numLockKey)
                    numLock = 1u << modifier;
            }
        }
        XFreeModifiermap(map);
    }
    m_lockMasks = {0, LockMask, numLock, LockMask | numLock};
}

int X11Display::nativeGrabHotKey(unsigned modifiers, int virtualKey)
{
    const unsigned long symbol = keysymOf(virtualKey);
    const ::KeyCode keycode = symbol != 0 ? XKeysymToKeycode(m_x, symbol) : 0;
    if (keycode == 0)
        return kErrorInvalidParameter;
    const unsigned mask = modifierMask(modifiers);
    ErrorTrap trap(m_x);
    for (unsigned lock : m_lockMasks)
        XGrabKey(m_x, keycode, mask | lock, m_root, False, GrabModeAsync, GrabModeAsync);
    if (!trap.passed()) {
        // Another client holds the key (BadAccess): give back the variants that were taken.
        for (unsigned lock : m_lockMasks)
            XUngrabKey(m_x, keycode, mask | lock, m_root);
        XFlush(m_x);
        return kErrorHotKeyAlreadyRegistered;
    }
    m_keyGrabs.push_back({keycode, mask, modifiers, virtualKey, false});
    return 0;
}

void X11Display::nativeReleaseHotKey(unsigned modifiers, int virtualKey)
{
    auto found = std::find_if(m_keyGrabs.begin(), m_keyGrabs.end(),
                              [&](const KeyGrab& g) { return g.modifiers == modifiers && g.virtualKey == virtualKey; });
    if (found == m_keyGrabs.end())
        return;
    for (unsigned lock : m_lockMasks)
        XUngrabKey(m_x, found->keycode, found->mask | lock, m_root);
    XFlush(m_x);
    m_keyGrabs.erase(found);
}

void X11Display::hotKeyEvent(const XKeyEvent& event)
{
    if (event.type == KeyRelease) {
        // Matched by key alone: the modifiers may have been let go first.
        for (KeyGrab& g : m_keyGrabs) {
            if (g.keycode == event.keycode)
                g.down = false;
        }
        return;
    }
    const unsigned mask = event.state & kHotKeyModifiers;
    for (KeyGrab& g : m_keyGrabs) {
        if (g.keycode == event.keycode && g.mask == mask) {
            // With detectable auto-repeat a held key repeats its presses without releases.
            const bool repeat = g.down;
            g.down = true;
            hotKeyPressed(g.modifiers, g.virtualKey, repeat);
            return;
        }
    }
}

}  // namespace s::platform::x11
