// Shows the toolkit gallery on the X display; prints the widgets' events as they come. With
// --list it shows the list page instead: the change list with 20,000 generated rows; with
// --fields the text fields (and prints their changes at the end).
#include "FieldPage.h"
#include "Gallery.h"
#include "ListPage.h"
#include "gui/skin/ThinWindow.h"
#include "gui/win/DisplayCheck.h"
#include "platform/x11/X11WindowSystem.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    std::string skinName = std::string(s::gui::drawer::skin::kDefaultSkinName);
    bool listPage = false;
    bool fieldPage = false;
    for (int i = 1; i < argc; ++i) {
        // A --skin with no name after it fails the i + 1 < argc test and matches none of the
        // options, so it ends in the usage message with status 2.
        if (std::strcmp(argv[i], "--skin") == 0 && i + 1 < argc) {
            skinName = argv[++i];
        } else if (std::strcmp(argv[i], "--list") == 0) {
            listPage = true;
        } else if (std::strcmp(argv[i], "--fields") == 0) {
            fieldPage = true;
        } else {
            std::fprintf(stderr, "usage: ostrel_gallery [--skin NAME] [--list | --fields]\n");
            return 2;
        }
    }
    s::platform::IWindowSystem& system = s::platform::x11::windowSystem();
    // Any nonzero status from checkDisplay becomes the exit code.
    if (const int status = s::gui::win::checkDisplay(system, stderr); status != 0)
        return status;

    s::thread::PooledPtr<s::gui::drawer::Skinner> skinner(s::gui::drawer::skin::makeSkinner());
    skinner->selectSkin(skinName);
    s::gui::win::Window* window = s::thread::take<s::gui::win::Window>();
    window->setBounds(100, 80, listPage ? 800 : 720, listPage ? 600 : 480);
    window->setTitle(listPage ? "Ostrel list gallery" : "Ostrel toolkit gallery");
    window->setSkinner(skinner.get());
    if (!window->create({&system, nullptr, nullptr}))
        return 1;
    // The gallery and the field page are always constructed, so their events and changes can be
    // printed at the end. A page that was never built prints nothing.
    s::gui::gallery::Gallery gallery(*skinner);
    std::unique_ptr<s::gui::gallery::ListPage> list;
    s::gui::gallery::FieldPage fields;
    // If both --list and --fields are given, the list page wins because it is tested first.
    if (listPage) {
        list = std::make_unique<s::gui::gallery::ListPage>();
        list->buildInto(*window);
    } else if (fieldPage) {
        fields.buildInto(*window);
    } else {
        gallery.buildInto(*window);
    }
    window->setEasyDrag(true);
    window->show(s::platform::SW_SHOW);
    // The frame's id is printed and flushed before the program blocks.
    std::printf("window %lu\n", static_cast<unsigned long>(window->getWindowId()));
    std::fflush(stdout);
    // Blocks until the frame is destroyed.
    window->waitUntilFrameDestroyed();
    for (const std::string& event : gallery.events())
        std::printf("%s\n", event.c_str());
    for (const std::string& change : fields.changes())
        std::printf("%s\n", change.c_str());
    // The list page goes before the window is recycled: its destructor clears the list on the
    // window's thread.
    list.reset();
    window->recycle();
    return 0;
}
