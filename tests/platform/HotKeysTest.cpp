/*
 * Tests hot keys on windows of the headless window system. A pressed combination posts WM_HOTKEY,
 * carrying its id and an lParam built from modifiers and key, to the window that registered it.
 * Conflicting registrations are refused with error codes, and destroying a window frees its keys.
 * The fixture opens one display with two windows whose RecordingProcs record only WM_HOTKEY.
 * Presses are queued with pressHotKey and reach the procedures only when pump runs.
 */
#include "RecordingProc.h"
#include "platform/ErrorCodes.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

namespace {

using namespace s::platform;
using s::platform::testing::RecordingProc;
namespace hl = s::platform::headless;

constexpr unsigned kCtrlAlt = MOD_CONTROL | MOD_ALT;

class HotKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = system.openDisplay(nullptr);
        window = display->createWindow({}, &proc);
        other = display->createWindow({}, &otherProc);
    }

    // Collects the wParam, which is the hot key id, of each WM_HOTKEY the first window recorded,
    // in arrival order.
    std::vector<WParam> hotKeyIds() const
    {
        std::vector<WParam> ids;
        for (const auto& r : proc.of(WM_HOTKEY))
            ids.push_back(r.wParam);
        return ids;
    }

    hl::HeadlessWindowSystem system;
    RecordingProc proc{{WM_HOTKEY}};
    RecordingProc otherProc{{WM_HOTKEY}};
    std::unique_ptr<Display> display;
    NativeWindow* window = nullptr;
    NativeWindow* other = nullptr;
};

TEST_F(HotKeysTest, APressedHotKeyPostsItsIdAndKeyToTheWindow)
{
    ASSERT_EQ(window->registerHotKey(5, kCtrlAlt | MOD_NOREPEAT, 'H'), 0);
    ASSERT_EQ(window->registerHotKey(6, MOD_SHIFT, VK_F1 + 8), 0);
    hl::pressHotKey(*display, kCtrlAlt, 'H');
    hl::pressHotKey(*display, kCtrlAlt, 'H', true);  // held: no repeat with MOD_NOREPEAT
    hl::pressHotKey(*display, MOD_SHIFT, VK_F1 + 8);
    hl::pressHotKey(*display, MOD_SHIFT, VK_F1 + 8, true);
    hl::pressHotKey(*display, MOD_CONTROL, 'H');  // other modifiers: not the hot key
    hl::pump(*display);

    // The held repeat of id 5 is dropped because of MOD_NOREPEAT, while id 6 reports both the
    // press and the held repeat. Ctrl+H matches nothing because the modifiers must match exactly,
    // not just include Ctrl.
    EXPECT_EQ(hotKeyIds(), (std::vector<WParam>{5, 6, 6}));
    // The lParam is the registered modifiers and key combined by makeLParam, so a handler can tell
    // which combination fired.
    EXPECT_EQ(proc.of(WM_HOTKEY)[0].lParam, makeLParam(static_cast<int>(kCtrlAlt), 'H'));
    EXPECT_TRUE(otherProc.of(WM_HOTKEY).empty());

    // Unregistered, the key does nothing and is free for another window.
    EXPECT_TRUE(window->unregisterHotKey(5));
    // The second unregister returns false because id 5 is no longer registered on the window.
    EXPECT_FALSE(window->unregisterHotKey(5));
    proc.clear();
    hl::pressHotKey(*display, kCtrlAlt, 'H');
    hl::pump(*display);
    EXPECT_TRUE(proc.of(WM_HOTKEY).empty());
    // With the registration gone, the same combination and even the same id can be taken by the
    // other window.
    EXPECT_EQ(other->registerHotKey(5, kCtrlAlt, 'H'), 0);
}

TEST_F(HotKeysTest, AKeyAlreadyTakenIsRefusedAsTheSystemRefusesIt)
{
    ASSERT_EQ(window->registerHotKey(1, kCtrlAlt, 'H'), 0);
    // Simulates another program owning Ctrl+A, so the system itself refuses it.
    system.holdHotKeyElsewhere(MOD_CONTROL, 'A');
    std::unique_ptr<Display> secondThreadsDisplay = system.openDisplay(nullptr);
    NativeWindow* elsewhere = secondThreadsDisplay->createWindow({}, &otherProc);

    struct Case {
        const char* what;
        NativeWindow* window;
        int id;
        unsigned modifiers;
        int key;
        int error;
    };
    // A combination is judged by modifiers and key with MOD_NOREPEAT ignored, across windows and
    // displays, and an id may not repeat on one window even with another key. Key 0 is an invalid
    // parameter. Ctrl+H differs from Ctrl+Alt+H, and id 2 is still free on the other window
    // because every earlier attempt with it failed, so the last case succeeds.
    const Case cases[] = {
        {"the same key from another window", other, 2, kCtrlAlt, 'H', kErrorHotKeyAlreadyRegistered},
        {"the same key without repeats", other, 2, kCtrlAlt | MOD_NOREPEAT, 'H', kErrorHotKeyAlreadyRegistered},
        {"the same key from a window of another display", elsewhere, 2, kCtrlAlt, 'H', kErrorHotKeyAlreadyRegistered},
        {"an id in use on the window", window, 1, MOD_SHIFT, 'J', kErrorHotKeyAlreadyRegistered},
        {"a key another program holds", window, 3, MOD_CONTROL, 'A', kErrorHotKeyAlreadyRegistered},
        {"no key", window, 4, MOD_CONTROL, 0, kErrorInvalidParameter},
        {"another modifier", other, 2, MOD_CONTROL, 'H', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.window->registerHotKey(c.id, c.modifiers, c.key), c.error) << c.what;
}

TEST_F(HotKeysTest, AWindowsHotKeysEndWithIt)
{
    ASSERT_EQ(window->registerHotKey(1, kCtrlAlt, 'H'), 0);
    // Destroying the window frees its registration, so the other window can register the same
    // combination and receives the next press.
    window->destroy();
    EXPECT_EQ(other->registerHotKey(1, kCtrlAlt, 'H'), 0);
    hl::pressHotKey(*display, kCtrlAlt, 'H');
    hl::pump(*display);
    EXPECT_EQ(otherProc.of(WM_HOTKEY).size(), 1u);
}

}  // namespace
