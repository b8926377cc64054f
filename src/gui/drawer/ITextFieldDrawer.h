#pragma once

#include "gui/base/Colour.h"
#include "gui/base/IDrawer.h"
#include "platform/WindowTypes.h"

#include <cstddef>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace s::gui::win {
class FontBase;
class FontSetting;
}  // namespace s::gui::win

namespace s::gui::drawer {

// A text field as it hands itself to its drawer: its place and state, and its one line of text
// laid out and placed already (the field needs the same layout to place the caret and to find
// the character under the pointer).
struct TextFieldView {
    platform::Rect rect;      // the whole field
    platform::Rect textArea;  // inside the insets: nothing of the text goes outside it
    // The text, or the placeholder while the text is empty; null for neither.
    PangoLayout* layout = nullptr;
    // The font the layout was made in: its colour is the text's.
    const win::FontBase* font = nullptr;
    platform::Point origin;  // where the layout's top-left corner goes
    bool placeholder = false;
    // Byte offsets into the layout's text; equal when nothing is selected.
    std::size_t selectionStart = 0;
    std::size_t selectionEnd = 0;
    platform::Rect caret;  // empty while the caret is not shown
    bool focused = false;  // the field has the keyboard
    bool enabled = true;
    bool editable = true;
};

// A single-line text field: its ground and frame (the frame marks the field with the
// keyboard), the selection while the field has the keyboard, the text in its font's colour
// (selected text in the selection's text colour), the placeholder, and the caret.
class ITextFieldDrawer : public IDrawer {
public:
    enum class FontRole { Normal, Placeholder, Disabled };

    virtual const win::FontSetting& getSetting(FontRole role) const = 0;
    // The space between the field's edge and its text on every side, at scale.
    virtual int getInset(double scale) const = 0;
    virtual void paintField(cairo_t* cr, const TextFieldView& view) = 0;
};

}  // namespace s::gui::drawer
