#pragma once

#include <string>

namespace s::lang {
class Localizer;
}
namespace s::gui::drawer {
class Skinner;
}
namespace s::gui::win {
class PopupMenu;
}

namespace s::file::gui::dialogs::fileaccess {

// The main view's command identifiers, one per thing the user can ask for, whether from a menu,
// a key, a button or the tray (the shell carries out those from 100 to 140, 900 to 999 and 10000
// on; the languages are 0 to their number, the skins 200 to 300, the value choices are in
// ViewSettings.h).
inline constexpr int kKeepOnTopCommand = 100;
inline constexpr int kMiddleClickCommand = 110;
inline constexpr int kStartWithSessionCommand = 140;
inline constexpr int kFirstSkinCommand = 200;
inline constexpr int kLastSkinCommand = 300;
inline constexpr int kClearLogCommand = 600;
inline constexpr int kStopResumeCommand = 700;
inline constexpr int kSaveLogCommand = 710;
inline constexpr int kSelectAllCommand = 720;
inline constexpr int kCopyCommand = 730;
inline constexpr int kFilterCommand = 740;
inline constexpr int kClearFilterCommand = 750;
inline constexpr int kLocateCommand = 800;
inline constexpr int kExcludeFolderCommand = 810;
inline constexpr int kExcludeFilesLikeCommand = 820;
inline constexpr int kExcludeProgramCommand = 830;
inline constexpr int kExclusionsCommand = 840;
inline constexpr int kOpenWindowCommand = 900;
inline constexpr int kTrayExitCommand = 990;
inline constexpr int kExitCommand = 999;
inline constexpr int kAboutCommand = 10000;
inline constexpr int kSoftwarePageCommand = 10100;
inline constexpr int kTellDevelopersCommand = 10200;
inline constexpr int kMoreSoftwareCommand = 10900;
inline constexpr int kCommercialUseCommand = 10950;

// The title bar's glyph buttons.
inline constexpr char kMinimizeGlyph[] = "#_";
inline constexpr char kMaximizeGlyph[] = "#\u25A1";
inline constexpr char kRestoreGlyph[] = "#\u2199";
inline constexpr char kIconizeGlyph[] = "#X";

// The Skin menu: one item per skin (command 200 + its index), the current one checked.
::s::gui::win::PopupMenu* makeSkinMenu(::s::gui::drawer::Skinner& skinner, lang::Localizer* localizer);
// The Language menu: one item per language, captioned with its own name (command = its index),
// a separator and "Translate? (online)" (command = the number of languages); the current one
// checked.
::s::gui::win::PopupMenu* makeLanguageMenu(lang::Localizer& localizer);
// The Refresh Frequency menu with the item at checkedItem checked.
::s::gui::win::PopupMenu* makeRefreshMenu(lang::Localizer* localizer, int checkedItem);
// The Keep Logs Up To menu: "Clear Log", a separator and the limits, the one of limit checked
// (none when the menu does not offer it).
::s::gui::win::PopupMenu* makeLimitMenu(lang::Localizer* localizer, int limit);

}  // namespace s::file::gui::dialogs::fileaccess
