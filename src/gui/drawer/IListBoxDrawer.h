#pragma once

#include "gui/base/Colour.h"
#include "gui/base/IDrawer.h"
#include "platform/WindowTypes.h"

#include <string_view>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace s::gui::win {
class FontBase;
class FontSetting;
}  // namespace s::gui::win

namespace s::gui::drawer {

// One cell of a list row as the list hands it to its drawer.
struct ListCell {
    platform::Rect rect;  // the cell; the last column reaches the list's right edge
    std::string_view text;
    // The row font of the cell's state: the list's normal or selected font (they inherit the
    // drawer's Row and Selected settings).
    const win::FontBase* font = nullptr;
    int alignment = 0;         // the column's: 0 left, 1 centre, 2 right
    int row = 0;               // the row's index in display order
    bool alternate = false;    // alternate shading: odd rows take the alternate background
    bool selected = false;     // drawn as selected (the first cell, or all with full-row select)
    bool fullRowSelect = false;
    bool iconColumn = false;   // the column shows icons: the text leaves room for the square
    bool leftToRight = false;  // the column's texts read left to right whatever their script (paths)
    cairo_surface_t* icon = nullptr;  // drawn into the square with its transparency, when given
};

// The list's rows: backgrounds (alternate shading), the selection (a fill of the whole cell with
// full-row select, else a band behind the text), the icon square, the text, the insertion line.
class IListBoxDrawer : public IDrawer {
public:
    enum class FontRole { Row, Selected };

    virtual Colour getRowBackground() const = 0;
    virtual Colour getRowText() const = 0;
    virtual Colour getSelectionColour() const = 0;  // selection band and insertion line
    virtual Colour getSelectedText() const = 0;
    virtual Colour getAlternateRowBackground() const = 0;
    virtual const win::FontSetting& getSetting(FontRole role) const = 0;

    // The width a cell takes beyond its text (insets, and the icon square with its gap in a
    // column that shows icons), at the display's scale.
    virtual int getCellPadding(bool iconColumn, double scale) const = 0;
    // Where no row is.
    virtual void paintBackground(cairo_t* cr, const platform::Rect& rect) = 0;
    virtual void paintCell(cairo_t* cr, const ListCell& cell) = 0;
    // The line that shows where dragged rows would go: along the top of the row's rectangle.
    virtual void paintInsertionMark(cairo_t* cr, const platform::Rect& row) = 0;
};

}  // namespace s::gui::drawer
