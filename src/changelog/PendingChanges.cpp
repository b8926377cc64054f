#include "changelog/PendingChanges.h"

#include "changelog/Change.h"

namespace s::file::gui::dialogs::fileaccess {

PendingChanges::~PendingChanges()
{
    withLocked([](std::vector<Change*>& queue) {
        for (Change* change : queue)
            change->recycle();
        queue.clear();
    });
}

}  // namespace s::file::gui::dialogs::fileaccess
