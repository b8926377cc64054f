#pragma once

#include "app/IAppWindow.h"
#include "foundation/ClassPool.h"
#include "foundation/IPoolable.h"

#include <string>

namespace s::map {
class IMappedData;
}

namespace s::app::win {

// An application window's object: its name and the settings under it. The main window is
// "MainWindow" (800 x 600, not kept on top, a middle click iconizes); the About window has one of
// its own. The place and state of the window live in "<name>\View".
class AppWindow final : public IAppWindow, public thread::IPoolable {
public:
    static constexpr int kPoolCapacity = 1000;

    struct Defaults {
        int width = 800;
        int height = 600;
        bool keepOnTop = false;
        MiddleClickAction middleClick = MiddleClickAction::Iconize;
        // The skin of a window with a skinner of its own; unused when it shares the application's.
        std::string skinName;
    };

    AppWindow() = default;
    ~AppWindow() override { reset(); }
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Binds the object to the application and stores the window's identity under its name
    // ("<name>\SoftwareType", "SoftwareID", "Version"). With a skinner of its own (not the
    // application's), that skinner takes its skin from "<name>\Skin".
    void setup(IAppBase* application, std::string_view windowName, const Defaults& defaults,
               gui::drawer::Skinner* skinner);

    IAppBase* getApplication() const override { return m_application; }
    const std::string& getWindowName() const override { return m_windowName; }
    std::string settingsPath(std::string_view group) const override;
    int getTextBase() const override { return m_textBase; }
    lang::Localizer* getLocalizer() const override;
    bool hasSkinner() const override { return m_skinner != nullptr; }
    gui::drawer::Skinner* getSkinner() const override { return m_skinner; }
    bool hasOwnSkin() const { return m_ownSkin; }

    std::string getWindowSkin() const override;
    bool setWindowSkin(const std::string& name) override;

    bool hasPosition() const override { return hasX() && hasY(); }
    void setBounds(int x, int y, int width, int height) override;
    void setSize(int width, int height) override;
    void forgetGeometry() override;
    bool hasX() const override;
    int getX() const override;
    bool setX(int x) override;
    bool hasY() const override;
    int getY() const override;
    bool setY(int y) override;
    bool isWidthValid(int virtualScreenWidth) const override;
    bool hasWidth() const override;
    int getWidth() const override;
    bool setWidth(int width) override;
    bool isHeightValid(int virtualScreenHeight) const override;
    bool hasHeight() const override;
    int getHeight() const override;
    bool setHeight(int height) override;
    bool getEasyDrag() const override;
    bool setEasyDrag(bool on) override;
    bool getMaximized() const override;
    bool setMaximized(bool on) override;
    bool getKeepOnTop() const override;
    bool setKeepOnTop(bool on) override;
    bool isMiddleClickClose() const override;
    bool isMiddleClickIconize() const override;
    MiddleClickAction getMiddleClickAction() const override;
    bool setMiddleClickAction(MiddleClickAction action) override;

    const char* getClassName() const override { return "s_app_win_AppWindow"; }
    base::IObject* newInstance() const override { return thread::take<AppWindow>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    map::IMappedData* settings() const;
    const std::string& viewPath() const { return m_viewPath; }
    bool has(std::string_view name) const;
    int getInt(std::string_view name, int fallback) const;
    bool setInt(std::string_view name, int value);
    bool getFlag(std::string_view name, bool fallback) const;
    bool setFlag(std::string_view name, bool value);

    IAppBase* m_application = nullptr;
    std::string m_windowName;
    std::string m_viewPath;
    int m_textBase = 0;
    gui::drawer::Skinner* m_skinner = nullptr;
    bool m_ownSkin = false;
    Defaults m_defaults;
};

}  // namespace s::app::win
