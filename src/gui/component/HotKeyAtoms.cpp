/*
 * Gives each hot key name a process-wide number from 0xC000 up, matching names without regard to
 * ASCII case, and builds the message shown when a key combination is held by another program. A
 * mutex guards the name list.
 */
#include "gui/component/HotKeyAtoms.h"

#include "foundation/AsciiCase.h"

#include <mutex>
#include <string>
#include <vector>

namespace s::gui::win {

namespace {

constexpr int kFirstAtom = 0xC000;
// 0x10000 - 0xC000 is 16384 numbers, so the last one is 0xFFFF.
constexpr std::size_t kMaxAtoms = 0x10000 - kFirstAtom;
constexpr std::size_t kMaxNameLength = 255;

}  // namespace

int hotKeyAtom(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return 0;
    static std::mutex lock;
    static std::vector<std::string>* names = new std::vector<std::string>();  // lives to process end
    std::lock_guard guard(lock);
    // A name at index i has the number kFirstAtom + i, so the third name stored gets 0xC002.
    for (std::size_t i = 0; i < names->size(); ++i) {
        if (base::equalsIgnoringAsciiCase((*names)[i], name))
            return kFirstAtom + static_cast<int>(i);
    }
    if (names->size() >= kMaxAtoms)
        return 0;
    names->emplace_back(name);
    return kFirstAtom + static_cast<int>(names->size() - 1);
}

std::string hotKeyTakenReport(bool alt, bool ctrl, bool shift, bool win, int virtualKey)
{
    std::string text = "HotKey ";
    if (alt)
        text += "Alt+";
    if (ctrl)
        text += "Ctrl+";
    if (shift)
        text += "Shift+";
    if (win)
        text += "WinKey+";
    // Alt, Shift and key 112 give "HotKey Alt+Shift+112 has been occupied by another application."
    return text + std::to_string(virtualKey) + " has been occupied by another application.";
}

}  // namespace s::gui::win
