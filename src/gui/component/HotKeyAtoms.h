#pragma once

#include <string>
#include <string_view>

namespace s::gui::win {

// The process-wide number of a hot key's name, as the id its registration and its WM_HOTKEY
// carry: the same name (ASCII case ignored) always gives the same number, from 0xC000 upwards.
// 0 for an empty name, a name longer than 255 bytes, or when all 16384 numbers are taken.
// Names are never forgotten. Thread-safe.
int hotKeyAtom(std::string_view name);

// What the user is told when a hot key is held by another program: "HotKey Ctrl+65 has been
// occupied by another application." (the modifiers in the order Alt, Ctrl, Shift, WinKey).
std::string hotKeyTakenReport(bool alt, bool ctrl, bool shift, bool win, int virtualKey);

}  // namespace s::gui::win
