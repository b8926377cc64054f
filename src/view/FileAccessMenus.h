#pragma once

#include "view/CommandIds.h"

#include <initializer_list>

namespace s::lang {
class Localizer;
}
namespace s::gui {
class CommandRegistry;
}
namespace s::gui::win {
class PopupMenu;
}

namespace s::file::gui::dialogs::fileaccess {

// The title bar's glyph buttons.
inline constexpr char kMinimizeGlyph[] = "#_";
inline constexpr char kMaximizeGlyph[] = "#\u25A1";
inline constexpr char kRestoreGlyph[] = "#\u2199";
inline constexpr char kIconizeGlyph[] = "#X";

// Where a menu made of command ids has a separator.
inline constexpr int kSeparator = -1;

// A menu titled by its text id (-1: none) of the registered commands with these ids, in order,
// kSeparator where a line goes; ids that are not registered are left out.
::s::gui::win::PopupMenu* makeCommandMenu(const ::s::gui::CommandRegistry& commands, int titleTextId,
                                          std::initializer_list<int> ids, lang::Localizer* localizer);
// The About menu (version, the product's pages), in the menu bar and the tray's menu.
::s::gui::win::PopupMenu* makeAboutMenu(const ::s::gui::CommandRegistry& commands, lang::Localizer* localizer);
// The Skin menu: the registered skin commands (kFirstSkinCommand and on), one per skin.
::s::gui::win::PopupMenu* makeSkinMenu(const ::s::gui::CommandRegistry& commands, lang::Localizer* localizer);
// The Language menu: one item per language, captioned with its own name, a separator and
// "Translate? (online)".
::s::gui::win::PopupMenu* makeLanguageMenu(const ::s::gui::CommandRegistry& commands, lang::Localizer& localizer);
// The Refresh Frequency menu, one item per period.
::s::gui::win::PopupMenu* makeRefreshMenu(const ::s::gui::CommandRegistry& commands, lang::Localizer* localizer);
// The Keep Logs Up To menu: "Clear Log", a separator and the limits.
::s::gui::win::PopupMenu* makeLimitMenu(const ::s::gui::CommandRegistry& commands, lang::Localizer* localizer);

}  // namespace s::file::gui::dialogs::fileaccess
