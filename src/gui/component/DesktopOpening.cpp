#include "gui/component/DesktopOpening.h"

#include "gui/component/Window.h"
#include "platform/DesktopServices.h"
#include "platform/Display.h"

namespace s::gui::win {

void openForWindow(Window& window, const std::string& target, bool webPage, std::string failureText)
{
    // The window object lives as long as its frame: a message to a frame that is gone is dropped.
    const platform::WindowId id = window.getWindowId();
    Window* owner = &window;
    auto tell = [id, owner, text = std::move(failureText)](bool opened) {
        if (!opened)
            platform::invokeLater(id, [owner, text] { owner->showError(text); });
    };
    platform::DesktopServices* desktop = window.services().desktop;
    if (desktop == nullptr)
        tell(false);
    else if (webPage)
        desktop->openWebPage(target, std::move(tell));
    else
        desktop->openWithDesktop(target, std::move(tell));
}

}  // namespace s::gui::win
