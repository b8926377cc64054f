#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace s::gui {

// A key that gives a command: a virtual key, with Ctrl held or not; keys that act either way
// (Enter, Escape) say so. The text is what a menu shows beside the command ("Ctrl+E").
struct KeyChord {
    int virtualKey = 0;
    bool control = false;
    bool eitherControl = false;
    std::string_view text;
};

// One thing the user can ask for, whatever asks for it (a menu item, a key, a button, the tray's
// menu): its id, its caption, its keys, the mark it shows and when it is enabled, and what it
// does. Commands of a value group (the refresh periods, the languages, the skins) are one entry
// each, with a radio mark.
struct Command {
    enum class Mark { None, Check, Radio };

    int id = 0;
    // The language pack's caption; -1 when the caption is `text` (a language's own name, a skin's).
    int textId = -1;
    std::string text;
    // The first is shown in the menus.
    std::vector<KeyChord> keys;
    Mark mark = Mark::None;
    // Whether the mark is on now; for Check and Radio marks.
    std::function<bool()> checked;
    // Whether it can be given now; null: always.
    std::function<bool()> enabled;
    std::function<void()> run;
};

}  // namespace s::gui
