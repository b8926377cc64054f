/*
 * Shows a box through the style's maker, or writes it to standard error as one line and answers
 * false. The owner-only form runs the display form on the owner's thread and answers true only
 * when invoke reports that thread was reached and the box itself said true.
 */
#include "gui/win/MessageBox.h"

#include <cstdio>

namespace s::gui::win {

namespace {

// Information, and any value outside the enum, reach the final return.
const char* kindName(MessageBoxKind kind)
{
    switch (kind) {
    case MessageBoxKind::Error: return "error";
    case MessageBoxKind::Warning: return "warning";
    case MessageBoxKind::Question: return "question";
    case MessageBoxKind::Information: break;
    }
    return "information";
}

}  // namespace

bool showMessageBox(platform::Display& display, platform::WindowId owner, const std::string& text,
                    MessageBoxKind kind, const MessageBoxStyle& style)
{
    if (style.maker != nullptr)
        return style.maker(display, owner, text, kind, style);
    // Nothing a box would have said is lost.
    std::fprintf(stderr, "ostrel: %s (%s): %s\n", style.title.c_str(), kindName(kind), text.c_str());
    return false;
}

bool showMessageBox(platform::WindowId owner, const std::string& text, MessageBoxKind kind, const MessageBoxStyle& style)
{
    bool answer = false;
    // Runs on the owner's thread; with no current display there, answer stays false.
    const bool reached = platform::invoke(owner, [&] {
        if (platform::Display* display = platform::currentDisplay())
            answer = showMessageBox(*display, owner, text, kind, style);
    });
    return reached && answer;
}

}  // namespace s::gui::win
