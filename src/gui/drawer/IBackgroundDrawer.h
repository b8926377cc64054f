#pragma once

#include "gui/base/IDrawer.h"
#include "platform/WindowTypes.h"

typedef struct _cairo cairo_t;

namespace s::gui::drawer {

// Paints the background of a container (a box's background drawer, a window's erase). Like
// every drawer it comes from a pool, so whoever owns one gives it back with recycle().
class IBackgroundDrawer : public IDrawer {
public:
    virtual void paintBackground(cairo_t* cr, const platform::Rect& rect) = 0;
};

}  // namespace s::gui::drawer
