#pragma once

namespace s::file::gui::dialogs::fileaccess {

// The main window's command identifiers, one per thing the user can ask for, whether from a menu,
// a key, a button or the tray, each registered once with its handler (gui::CommandRegistry): the
// view registers its own, the shell those from 100 to 140, 900 to 999 and 10000 on. The value
// choices' ids are in ViewSettings.h; a language's id is its index (its translation page's, the
// number of languages), a skin's kFirstSkinCommand and its index.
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

}  // namespace s::file::gui::dialogs::fileaccess
