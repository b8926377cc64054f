#pragma once

#include "changelog/ChangeFilters.h"
#include "changelog/ChangeLog.h"
#include "changelog/Exclusions.h"
#include "foundation/IEventListener.h"
#include "view/ViewServices.h"

#include <memory>
#include <string>
#include <vector>

namespace s::image {
class Image;
}
namespace s::lang {
class Localizer;
}
namespace s::map {
class IMappedData;
}
namespace s::gui {
class CommandRegistry;
}
namespace s::gui::drawer {
class Skinner;
}
namespace s::file::session {
class ChangeSession;
}
namespace s::gui::win {
class Box;
class Button;
class CheckBox;
class Counter;
class Label;
class ListBox2;
class MenuEx;
class PopupMenu;
class StatusBar;
class TextField;
class Window;
}  // namespace s::gui::win

namespace s::file::gui::dialogs::fileaccess {

class ExclusionsWindow;
class ListChangeView;
class StatusLine;

// The main view: the menus, the filter bar with a check box per drive and per kind and the filter
// box, the change list, the Clear, Stop and Save Log buttons and the status line, all in the main
// window, and the log the list shows: one subscriber of the change session, which its commands
// drive (stop, clear, the refresh period, the exclusions). It listens to every widget and menu it
// makes and carries out their commands on the window's thread (the shell's own commands go to the
// shell through ViewServices).
class FileAccess final : public ::s::gui::events::IEventListener {
public:
    struct Setup {
        // Made (not shown) and given the main window's object by the shell.
        ::s::gui::win::Window* window = nullptr;
        lang::Localizer* localizer = nullptr;
        map::IMappedData* settings = nullptr;
        // Null: no Skin menu.
        ::s::gui::drawer::Skinner* skinner = nullptr;
        // The window's settings path; its groups are "<windowPath>\View" and so on.
        std::string windowPath = "MainWindow";
        // The product name's text id (the title beside the icon) and the 16-pixel icon.
        int titleTextId = 0;
        image::Image* icon16 = nullptr;
        // The changes of the fixed drives (or the folders of --watch): the view subscribes its
        // log when it is built, before the session starts; the session outlives the view.
        session::ChangeSession* session = nullptr;
        // The window's commands: the view adds its own to the shell's, and makes its menus, keys
        // and buttons of them.
        ::s::gui::CommandRegistry* commands = nullptr;
    };

    explicit FileAccess(ViewServices services);
    // Stops, and leaves the window without the view's listeners and menus; before the window
    // is given back.
    ~FileAccess() override;
    FileAccess(const FileAccess&) = delete;
    FileAccess& operator=(const FileAccess&) = delete;

    // Makes the menus and the content in the window, reads the view's settings and subscribes the
    // view's log to the session.
    void build(const Setup& setup);
    // The status line starts refreshing; once the session has started.
    void start();
    // The session ends (its last cycle, then every row goes back), then the status line. Called
    // before the window goes.
    void stop();

    int onEvent(base::IObject* source, int code) override;

    // Every command, as the menus, buttons, keys and the tray give it, through the registry.
    void runCommand(int command);
    void toggleStop();
    void requestClear();
    void saveLog();
    void locateSelection();
    void selectAll();
    void copySelection();
    // Ctrl+F: the filter box takes the keyboard with its text selected. Escape: it is emptied.
    void focusFilter();
    void clearFilter();
    // The list's menu: a rule made from the selected changes, stored and in force at once.
    void excludeFolders();
    void excludeFilesLike();
    void excludePrograms();
    void showExclusions();

    // What the tests and the shell look at.
    ChangeLog& log() { return *m_log; }
    ChangeFilters& filters() { return *m_filters; }
    ::s::gui::win::ListBox2* list() const { return m_list; }
    ::s::gui::win::PopupMenu* viewMenu() const { return m_viewMenu; }
    ::s::gui::win::PopupMenu* refreshMenu() const { return m_refreshMenu; }
    ::s::gui::win::PopupMenu* limitMenu() const { return m_limitMenu; }
    ::s::gui::win::PopupMenu* languageMenu() const { return m_languageMenu; }
    ::s::gui::win::PopupMenu* skinMenu() const { return m_skinMenu; }
    ::s::gui::win::Button* stopButton() const { return m_stop; }
    ::s::gui::win::Button* clearButton() const { return m_clear; }
    ::s::gui::win::Button* saveButton() const { return m_save; }
    ::s::gui::win::CheckBox* driveCheckBox(std::size_t index) const;
    // In the order Create, Write, Rename, Delete.
    ::s::gui::win::CheckBox* kindCheckBox(std::size_t index) const;
    ::s::gui::win::Label* lossLabel() const { return m_lossLabel; }
    ::s::gui::win::Label* busyLabel() const { return m_busy; }
    ::s::gui::win::TextField* filterField() const { return m_filterField; }
    // "120 of 2000 shown": empty while no filter is on.
    ::s::gui::win::Label* shownLabel() const { return m_shownLabel; }
    // "3 excluded", or "Exclusions in force: 2" before any change was left out: a link to the
    // exclusions' window; empty while no rule is in force and nothing was excluded.
    ::s::gui::win::Label* exclusionsLabel() const { return m_exclusionsLabel; }
    ::s::gui::win::PopupMenu* listMenu() const { return m_listMenu; }
    ExclusionsWindow* exclusionsWindow() const { return m_exclusionsWindow.get(); }
    const std::string& viewPath() const { return m_viewPath; }
    bool isPaused() const;
    // The longest the cycle thread waited for the window (the list's batches), in microseconds.
    std::int64_t longestSendMicroseconds() const;
    // After stop: one line of what the view logged, merged, dropped and lost, the longest wait
    // for the window, the refresh cycles run and the times the cycle thread woke ("ostrel: logged
    // 12, merged 3, ...").
    std::string summary() const;

private:
    // The view's commands, each once, in the registry.
    void registerCommands();
    void registerValueCommands();
    void makeMenus();
    void makeContent();
    void makeStatusContent(::s::gui::win::Box* statusContent);
    ::s::gui::win::Box* makeTopBar();
    void readFilters();
    void defineList();
    void listenToWindow();

    bool onFilterChange(base::IObject* source);
    void filterTextChanged();
    // From the session's cycle thread after each cycle: the counts go to the window when they
    // changed, and the status line refreshes at periods other than real time.
    void cycled(const ChangeLog::Counts& counts);
    void showCounts(std::int64_t inList, std::int64_t inLog);
    // The exclusions' label, as the rules in force and the count of what they left out are now;
    // with each refresh of the status line, so that it follows changes that are left out when
    // nothing else is shown.
    void tellExclusions(bool relabel = false);
    // The window's event cycled sent; false for any other.
    bool takeCountsEvent();
    bool isFilterOn() const;
    void prepareListMenu();
    void setStoredExclusions(std::vector<Exclusion> rules);
    bool onWindowEvent(int code);
    void excludeSelected(int command);
    void onKey(int virtualKey);
    void onLossClick();
    // The lost-changes label in the skin's warning colour, as text and as a link.
    void colourLossLabel(const std::string& skinName);
    void chooseRefresh(int period);
    void chooseLimit(int limit);
    void chooseLanguage(int index);
    void chooseSkin(int index);
    void storeColumnOrder();
    void updateMaximizeGlyph();
    std::vector<std::string> selectedPaths() const;
    // The names of the programs that made the selected changes, where known.
    std::vector<std::string> selectedPrograms() const;
    void locate(std::vector<std::string> paths);
    void writeLog(const std::string& path, bool withoutDialog);

    ViewServices m_services;
    Setup m_setup;
    session::ChangeSession* m_session = nullptr;
    std::string m_viewPath;

    std::unique_ptr<ChangeFilters> m_filters;
    std::unique_ptr<ExclusionsWindow> m_exclusionsWindow;
    // The counts last sent from the cycle thread (its own), and last shown.
    std::int64_t m_sentCounts[2] = {-1, -1};
    std::int64_t m_shownCounts[2] = {0, 0};
    // What the exclusions' label shows of what the rules left out.
    std::uint64_t m_shownExcluded = 0;
    std::unique_ptr<ListChangeView> m_listView;
    std::unique_ptr<StatusLine> m_status;
    // After the list and the status line, which it reaches while the session runs.
    std::unique_ptr<ChangeLog> m_log;

    ::s::gui::win::Window* m_window = nullptr;
    ::s::gui::win::MenuEx* m_menuBar = nullptr;
    ::s::gui::win::PopupMenu* m_viewMenu = nullptr;
    ::s::gui::win::PopupMenu* m_refreshMenu = nullptr;
    ::s::gui::win::PopupMenu* m_limitMenu = nullptr;
    ::s::gui::win::PopupMenu* m_skinMenu = nullptr;
    ::s::gui::win::PopupMenu* m_languageMenu = nullptr;
    ::s::gui::win::PopupMenu* m_listMenu = nullptr;
    ::s::gui::win::ListBox2* m_list = nullptr;
    ::s::gui::win::Button* m_save = nullptr;
    ::s::gui::win::Button* m_stop = nullptr;
    ::s::gui::win::Button* m_clear = nullptr;
    ::s::gui::win::Button* m_minimize = nullptr;
    ::s::gui::win::Button* m_maximize = nullptr;
    ::s::gui::win::Button* m_iconize = nullptr;
    std::vector<::s::gui::win::CheckBox*> m_driveBoxes;
    std::vector<::s::gui::win::CheckBox*> m_kindBoxes;
    // The buttons and the commands they give.
    std::vector<std::pair<::s::gui::win::Button*, int>> m_buttonCommands;
    ::s::gui::win::StatusBar* m_statusBar = nullptr;
    ::s::gui::win::Box* m_busyBox = nullptr;
    ::s::gui::win::Label* m_busy = nullptr;
    ::s::gui::win::Label* m_read = nullptr;
    ::s::gui::win::Label* m_write = nullptr;
    ::s::gui::win::Label* m_lossLabel = nullptr;
    ::s::gui::win::TextField* m_filterField = nullptr;
    ::s::gui::win::Label* m_shownLabel = nullptr;
    ::s::gui::win::Label* m_exclusionsLabel = nullptr;
    ::s::gui::win::Counter* m_graph = nullptr;
    bool m_showsRestoreGlyph = false;
    bool m_saving = false;
};

}  // namespace s::file::gui::dialogs::fileaccess
