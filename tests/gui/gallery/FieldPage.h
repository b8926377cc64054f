#pragma once

#include "foundation/IEventListener.h"
#include "gui/component/Window.h"
#include "gui/widgets/TextField.h"

#include <mutex>
#include <string>
#include <vector>

// The gallery's text-field page: an empty field with its placeholder (the filter box's), a field
// with a path in it, and one with right-to-left text, each with its caption, to be tried by hand
// and driven by the tests.
namespace s::gui::gallery {

class FieldPage final : public events::IEventListener {
public:
    // Builds the fields and hands them to the window (whose frame exists).
    void buildInto(win::Window& window);

    // "name:text" for every change the user made, in order; safe from any thread.
    std::vector<std::string> changes() const;
    int onEvent(base::IObject* source, int code) override;

    win::TextField* filter = nullptr;
    win::TextField* path = nullptr;
    win::TextField* rightToLeft = nullptr;

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_changes;
};

}  // namespace s::gui::gallery
