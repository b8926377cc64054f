/*
 * Takes the CLIPBOARD selection for a 1 × 1 window on its own connection, then starts the event
 * thread; handle() ignores every event, so no selection request is ever answered.
 */
#include "SilentClipboardOwner.h"

#include <X11/Xlib.h>

namespace s::testing {

SilentClipboardOwner::SilentClipboardOwner()
{
    auto* x = static_cast<::Display*>(display());
    if (x == nullptr)
        return;
    const ::Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(x, XInternAtom(x, "CLIPBOARD", False), window, CurrentTime);
    XSync(x, False);
    start();
}

SilentClipboardOwner::~SilentClipboardOwner()
{
    stop();
}

}  // namespace s::testing
