#pragma once

#include "app/about/AboutContent.h"
#include "foundation/ClassPool.h"
#include "foundation/IEventListener.h"
#include "foundation/IObject.h"
#include "foundation/IPoolable.h"

#include <functional>
#include <memory>
#include <string>

namespace s::app {
class IAppBase;
class IAppWindow;
}  // namespace s::app
namespace s::app::win {
class AppFrame;
}
namespace s::lang {
class Localizer;
}
namespace s::gui::win {
class Window;
}

namespace s::gui::dialogs {

// The About window's controller: it builds the window's content at every showing, puts the main
// window into modal state while the About window is shown, and opens the maker's pages from its
// links. Used on the main window's thread; the About window runs on a thread of its own.
class About3 final : public events::IEventListener, public base::IObject, public thread::IPoolable {
public:
    static constexpr int kPoolCapacity = 1000;
    using PageOpener = std::function<bool(const std::string& address)>;

    About3();
    ~About3() override;

    // The first showing makes the About window's object ("AboutWindow", 340 × 285, its own
    // "Classic LG" skin, closed by a middle click) and this controller; both last for the run.
    static About3* showAbout(app::IAppBase& application, win::Window& owner);
    // The controller the program made, or null before the first showing.
    static About3* current();
    // Ends the About window of the run (its window, object and controller), closing it first.
    static void end();

    // Builds a fresh window and shows it over owner, which takes no input until it closes. While
    // one is shown, asking again brings it forward instead.
    void show(win::Window& owner);
    // Closes the shown window (the owner takes input again); nothing when none is shown.
    void closeWindow();
    bool isShowing() const;
    win::Window* getContentWindow() const { return m_content; }
    const AboutContent& content() const { return m_parts; }
    // How pages are opened: the desktop's handler unless set.
    void setPageOpener(PageOpener opener) { m_openPage = std::move(opener); }

    void setup(app::IAppBase* application, app::IAppWindow* applicationWindow);
    int onEvent(base::IObject* source, int code) override;

    const char* getClassName() const override { return "s_gui_dialogs_About3"; }
    base::IObject* newInstance() const override { return thread::take<About3>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    void openPage(const std::string& address) const;

    app::IAppBase* m_application = nullptr;
    win::Window* m_owner = nullptr;
    app::IAppWindow* m_applicationWindow = nullptr;
    lang::Localizer* m_localizer = nullptr;
    // The window shown last, in its application frame; m_content is the frame's window.
    std::unique_ptr<app::win::AppFrame> m_frame;
    win::Window* m_content = nullptr;
    AboutContent m_parts;
    int m_donationTextId = 0;
    bool m_modal = false;
    PageOpener m_openPage;
};

}  // namespace s::gui::dialogs
