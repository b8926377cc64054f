/*
 * Builds three captioned text fields into a window and records each change they report. buildInto
 * creates the fields, lines each one up behind a fixed-width caption, and registers this page as
 * the change listener of all three. onEvent appends "name:text" under a mutex, and changes()
 * returns a copy under the same mutex, so a thread other than the window's can read the log while
 * events keep arriving.
 */
#include "FieldPage.h"

#include "gui/component/Box.h"
#include "gui/widgets/Label.h"

namespace s::gui::gallery {

using namespace win;

void FieldPage::buildInto(Window& window)
{
    Box* root = makeBox(100, 100, 0, 0, -1, 10, 12, 12, layout::kVertical);
    // Each line gets a caption cell fixed at 90 pixels, so the three fields start at the same x.
    const auto row = [&](const char* caption, TextField* field) {
        Box* line = makeBox(100, -1, 0, 1, 8, -1, -1, -1, layout::kHorizontal);
        Box* cell = makeBox(-1, -1, 0, 1, -1, -1, -1, -1, layout::kHorizontal);
        cell->setFixedWidth(90, false);
        cell->add(makeLabel(caption, false, 0));
        line->add(cell);
        line->add(field);
        root->add(line);
        // The listener is added last, after the field is placed, so setText calls made before
        // row() do not go into the log.
        field->addChangeListener(this);
    };
    filter = makeTextField(100, "Filter the list");
    path = makeTextField(100, "");
    path->setText("/home/user/Documents/report 2024.txt");
    rightToLeft = makeTextField(100, "\xD8\xA8\xD8\xAD\xD8\xAB");  // "search"
    rightToLeft->setText("\xD8\xAA\xD8\xBA\xD9\x8A\xD9\x8A\xD8\xB1 \xD8\xA7\xD9\x84\xD9\x85\xD9\x84\xD9\x81");
    row("Filter:", filter);
    row("Path:", path);
    row("Arabic:", rightToLeft);
    window.add(root);
}

std::vector<std::string> FieldPage::changes() const
{
    std::lock_guard guard(m_lock);
    return m_changes;
}

int FieldPage::onEvent(base::IObject* source, int code)
{
    if (code != TextField::kChanged)
        return 0;
    // Names are found by comparing pointers. Any source that is neither filter nor path is logged
    // as "rightToLeft".
    const char* name = source == filter ? "filter" : source == path ? "path" : "rightToLeft";
    const auto* field = static_cast<TextField*>(source);
    // The lock guards against a concurrent changes() call, which copies the same vector.
    std::lock_guard guard(m_lock);
    m_changes.push_back(std::string(name) + ":" + field->getText());
    return 0;
}

}  // namespace s::gui::gallery
