#pragma once

#include "app/shell/ShellCommands.h"
#include "foundation/IEventListener.h"

#include <memory>

namespace s::gui::win {
class Button;
class MenuEx;
class PopupMenu;
class Window;
}  // namespace s::gui::win

namespace s::app {
class IAppBase;
class IAppWindow;
}  // namespace s::app

namespace s::app::shell {

// The main window until the main view is built into it: the title bar with the menu bar and the
// glyph buttons, the View and About menus (the shell's commands only), the tray menu, and a line
// that says the view is being built. It is made, shown and iconized as the main view will be.
class PlaceholderView final : public gui::events::IEventListener {
public:
    PlaceholderView() = default;
    ~PlaceholderView() override;
    PlaceholderView(const PlaceholderView&) = delete;
    PlaceholderView& operator=(const PlaceholderView&) = delete;

    // Makes the main window on its own thread and shows it (iconized when started with the
    // session); false when no window could be made.
    bool build(IAppBase& application, IAppWindow& mainWindow, bool startedAtBoot);
    gui::win::Window* window() const { return m_window; }
    ShellCommands* commands() const { return m_commands.get(); }

    int onEvent(base::IObject* source, int code) override;

private:
    void makeMenus(IAppBase& application);
    void makeContent(IAppBase& application);
    void updateMaximizeGlyph();

    gui::win::Window* m_window = nullptr;
    gui::win::MenuEx* m_menuBar = nullptr;
    gui::win::PopupMenu* m_viewMenu = nullptr;
    gui::win::PopupMenu* m_trayMenu = nullptr;
    gui::win::Button* m_minimize = nullptr;
    gui::win::Button* m_maximize = nullptr;
    gui::win::Button* m_iconize = nullptr;
    bool m_showsRestoreGlyph = false;
    std::unique_ptr<ShellCommands> m_commands;
};

}  // namespace s::app::shell
