/*
 * Translates between X keysyms and virtual-key codes in both directions. Letters, digits, function
 * keys and keypad digits are mapped by their offset within a contiguous range. Every other key is
 * found by a linear search of one shared table, which also records whether the key counts as
 * extended.
 */
#include "platform/x11/Keys.h"

#include "platform/Messages.h"

#include <X11/keysym.h>

namespace s::platform::x11 {

namespace {

// One keysym-to-virtual-key pairing; extended is set for keys such as right Control or the
// navigation cluster, and cleared for their keypad twins.
struct Entry {
    unsigned long keysym;
    int virtualKey;
    bool extended;
};
// Several keysyms share a virtual key (Tab and ISO_Left_Tab, Alt_R and ISO_Level3_Shift), and the
// reverse lookup takes the first entry, so the order here decides what keysymOf returns.
constexpr Entry kTable[] = {
    {XK_BackSpace, VK_BACK, false},   {XK_Tab, VK_TAB, false},          {XK_ISO_Left_Tab, VK_TAB, false},
    {XK_Return, VK_RETURN, false},    {XK_KP_Enter, VK_RETURN, true},   {XK_Shift_L, VK_LSHIFT, false},
    {XK_Shift_R, VK_RSHIFT, false},   {XK_Control_L, VK_LCONTROL, false}, {XK_Control_R, VK_RCONTROL, true},
    {XK_Alt_L, VK_LMENU, false},      {XK_Alt_R, VK_RMENU, true},       {XK_ISO_Level3_Shift, VK_RMENU, true},
    {XK_Meta_L, VK_LMENU, false},     {XK_Pause, VK_PAUSE, false},      {XK_Caps_Lock, VK_CAPITAL, false},
    {XK_Escape, VK_ESCAPE, false},    {XK_space, VK_SPACE, false},      {XK_Prior, VK_PRIOR, true},
    {XK_Next, VK_NEXT, true},         {XK_End, VK_END, true},           {XK_Home, VK_HOME, true},
    {XK_Left, VK_LEFT, true},         {XK_Up, VK_UP, true},             {XK_Right, VK_RIGHT, true},
    {XK_Down, VK_DOWN, true},         {XK_Print, VK_SNAPSHOT, true},    {XK_Insert, VK_INSERT, true},
    {XK_Delete, VK_DELETE, true},     {XK_Super_L, VK_LWIN, true},      {XK_Super_R, VK_RWIN, true},
    {XK_Menu, VK_APPS, true},         {XK_KP_Multiply, VK_MULTIPLY, false}, {XK_KP_Add, VK_ADD, false},
    {XK_KP_Subtract, VK_SUBTRACT, false}, {XK_KP_Decimal, VK_DECIMAL, false}, {XK_KP_Divide, VK_DIVIDE, true},
    {XK_KP_Home, VK_HOME, false},     {XK_KP_End, VK_END, false},       {XK_KP_Left, VK_LEFT, false},
    {XK_KP_Right, VK_RIGHT, false},   {XK_KP_Up, VK_UP, false},         {XK_KP_Down, VK_DOWN, false},
    {XK_KP_Prior, VK_PRIOR, false},   {XK_KP_Next, VK_NEXT, false},     {XK_KP_Insert, VK_INSERT, false},
    {XK_KP_Delete, VK_DELETE, false}, {XK_Num_Lock, VK_NUMLOCK, true},  {XK_Scroll_Lock, VK_SCROLL, false},
    {XK_semicolon, VK_OEM_1, false},  {XK_equal, VK_OEM_PLUS, false},   {XK_comma, VK_OEM_COMMA, false},
    {XK_minus, VK_OEM_MINUS, false},  {XK_period, VK_OEM_PERIOD, false}, {XK_slash, VK_OEM_2, false},
    {XK_grave, VK_OEM_3, false},      {XK_bracketleft, VK_OEM_4, false}, {XK_backslash, VK_OEM_5, false},
    {XK_bracketright, VK_OEM_6, false}, {XK_apostrophe, VK_OEM_7, false}, {XK_less, VK_OEM_102, false},
};

}  // namespace

KeyCode virtualKeyOf(unsigned long keysym)
{
    // Lower and upper case give the same key: XK_b and XK_B both become 'B', because a virtual key
    // names the key, not the shifted symbol.
    if (keysym >= XK_a && keysym <= XK_z)
        return {static_cast<int>('A' + (keysym - XK_a)), false};
    if (keysym >= XK_A && keysym <= XK_Z)
        return {static_cast<int>('A' + (keysym - XK_A)), false};
    if (keysym >= XK_0 && keysym <= XK_9)
        return {static_cast<int>('0' + (keysym - XK_0)), false};
    // Function keys are consecutive in both numberings, so XK_F3 maps to VK_F1 + 2.
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return {static_cast<int>(VK_F1 + (keysym - XK_F1)), false};
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return {static_cast<int>(VK_NUMPAD0 + (keysym - XK_KP_0)), false};

    for (const Entry& e : kTable) {
        if (e.keysym == keysym)
            return {e.virtualKey, e.extended};
    }
    // An unknown keysym yields the KeyCode defaults: virtualKey 0 and extended false.
    return {};
}

unsigned long keysymOf(int virtualKey)
{
    // Letters map back to the lower-case keysym; for example, 'C' gives XK_a + 2, which is XK_c.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + static_cast<unsigned long>(virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + static_cast<unsigned long>(virtualKey - '0');
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        return XK_F1 + static_cast<unsigned long>(virtualKey - VK_F1);
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
        return XK_KP_0 + static_cast<unsigned long>(virtualKey - VK_NUMPAD0);
    // The first match wins, so VK_TAB returns XK_Tab and never XK_ISO_Left_Tab.
    for (const Entry& e : kTable) {
        if (e.virtualKey == virtualKey)
            return e.keysym;
    }
    return 0;
}

}  // namespace s::platform::x11
