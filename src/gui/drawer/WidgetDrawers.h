#pragma once

#include "gui/base/Colour.h"
#include "gui/base/IDrawer.h"

// The drawers of the skin's slots that no widget of the program paints with yet (radio buttons,
// sliders, combo, group and tab boxes): the colours each skin gives them.
namespace s::gui::drawer {

class IRadioButtonDrawer : public IDrawer {
public:
    virtual Colour getColour() const = 0;
    virtual Colour getTextColour() const = 0;
    virtual Colour getDisabledColour() const = 0;
};

class ISliderDrawer : public IDrawer {
public:
    virtual Colour getColour() const = 0;
    virtual Colour getSecondColour() const = 0;
    virtual Colour getDisabledColour() const = 0;
};

class IComboDrawer : public IDrawer {
public:
    virtual Colour getTextColour() const = 0;
    virtual Colour getColour() const = 0;
};

class IGroupBoxDrawer : public IDrawer {
public:
    virtual Colour getFrameColour() const = 0;
    virtual Colour getCaptionColour() const = 0;
};

class ITabBoxDrawer : public IDrawer {
public:
    virtual Colour getColour() const = 0;
    virtual Colour getCaptionColour() const = 0;
};

}  // namespace s::gui::drawer
