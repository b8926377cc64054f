#pragma once

#include "foundation/AsciiCase.h"
#include "foundation/IObject.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace s::lang {
class Localizer;
}
namespace s::gui::drawer {
class Skinner;
}

namespace s::app {

class IAppBase;

// What a middle click on the window does.
enum class MiddleClickAction { DoNothing, Iconize, Close };

constexpr std::string_view middleClickActionName(MiddleClickAction action)
{
    switch (action) {
    case MiddleClickAction::Iconize: return "Iconize";
    case MiddleClickAction::Close: return "Close";
    case MiddleClickAction::DoNothing: break;
    }
    return "DoNothing";
}

// "Iconize" and "Close" in any ASCII case; anything else does nothing.
constexpr MiddleClickAction parseMiddleClickAction(std::string_view text)
{
    if (base::equalsIgnoringAsciiCase(text, "Iconize"))
        return MiddleClickAction::Iconize;
    if (base::equalsIgnoringAsciiCase(text, "Close"))
        return MiddleClickAction::Close;
    return MiddleClickAction::DoNothing;
}

// An application window's object: its name, the first component of all its settings paths, and
// the settings it keeps there (the window's place and size, its skin, keep on top, easy drag,
// the middle-click action). Getters give the object's defaults when nothing is stored.
class IAppWindow : public base::IObject {
public:
    virtual IAppBase* getApplication() const = 0;
    virtual const std::string& getWindowName() const = 0;
    // The window name, a backslash and the group ("MainWindow\View").
    virtual std::string settingsPath(std::string_view group) const = 0;
    virtual int getTextBase() const = 0;
    // Its own localizer, else the application's.
    virtual lang::Localizer* getLocalizer() const = 0;
    virtual bool hasSkinner() const = 0;
    virtual gui::drawer::Skinner* getSkinner() const = 0;

    virtual std::string getWindowSkin() const = 0;
    virtual bool setWindowSkin(const std::string& name) = 0;

    virtual bool hasPosition() const = 0;
    virtual void setBounds(int x, int y, int width, int height) = 0;
    virtual void setSize(int width, int height) = 0;
    // Removes a stored place and size that no screen can show, and says so.
    virtual void forgetGeometry() = 0;
    virtual bool hasX() const = 0;
    virtual int getX() const = 0;
    virtual bool setX(int x) = 0;
    virtual bool hasY() const = 0;
    virtual int getY() const = 0;
    virtual bool setY(int y) = 0;
    // 10 <= width <= the width of the virtual screen (height likewise).
    virtual bool isWidthValid(int virtualScreenWidth) const = 0;
    virtual bool hasWidth() const = 0;
    virtual int getWidth() const = 0;
    virtual bool setWidth(int width) = 0;
    virtual bool isHeightValid(int virtualScreenHeight) const = 0;
    virtual bool hasHeight() const = 0;
    virtual int getHeight() const = 0;
    virtual bool setHeight(int height) = 0;
    virtual bool getEasyDrag() const = 0;
    virtual bool setEasyDrag(bool on) = 0;
    virtual bool getMaximized() const = 0;
    virtual bool setMaximized(bool on) = 0;
    virtual bool getKeepOnTop() const = 0;
    virtual bool setKeepOnTop(bool on) = 0;
    virtual bool isMiddleClickClose() const = 0;
    virtual bool isMiddleClickIconize() const = 0;
    virtual MiddleClickAction getMiddleClickAction() const = 0;
    virtual bool setMiddleClickAction(MiddleClickAction action) = 0;

protected:
    ~IAppWindow() override = default;
};

}  // namespace s::app
