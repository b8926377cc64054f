/*
 * Declares pooled drawers for the radio button, slider, combo, group box and tab box slots of the
 * thin skins. Each only stores the colours its skin sets and returns them through the getters of
 * its interface.
 */
#pragma once

#include "foundation/ClassPool.h"
#include "gui/drawer/WidgetDrawers.h"

// The drawers of the skin's slots that no widget of the program paints with yet: each holds the
// colours its skin gives it.

namespace s::gui::drawer::radiobutton::win {

// Holds three colours read through the radio-button interface. The setters are not part of that
// interface, so only code holding the concrete type, as the skin builder does, can change them.
class Thin final : public IRadioButtonDrawer {
public:
    static constexpr int kPoolCapacity = 1000;

    Colour getColour() const override { return m_colour; }
    void setColour(Colour colour) { m_colour = colour; }
    Colour getTextColour() const override { return m_textColour; }
    void setTextColour(Colour colour) { m_textColour = colour; }
    Colour getDisabledColour() const override { return m_disabledColour; }
    void setDisabledColour(Colour colour) { m_disabledColour = colour; }

    const char* getClassName() const override { return "s_gui_drawer_radiobutton_win_Thin"; }
    base::IObject* newInstance() const override { return thread::take<Thin>(); }
    void recycle() override { thread::giveBack(this); }
    // reset sets each colour back to 0, the value a new instance starts with, so after it an
    // instance keeps nothing of the skin it last served.
    void reset() override { m_colour = 0; m_textColour = 0; m_disabledColour = 0; }

private:
    Colour m_colour = 0;
    Colour m_textColour = 0;
    Colour m_disabledColour = 0;
};

}  // namespace s::gui::drawer::radiobutton::win

namespace s::gui::drawer::slider::win {

// Slider colours: a main one, a second one and a disabled one; like the radio drawer it only
// stores them, and its setters need the concrete type.
class Thin final : public ISliderDrawer {
public:
    static constexpr int kPoolCapacity = 1000;

    Colour getColour() const override { return m_colour; }
    void setColour(Colour colour) { m_colour = colour; }
    Colour getSecondColour() const override { return m_secondColour; }
    void setSecondColour(Colour colour) { m_secondColour = colour; }
    Colour getDisabledColour() const override { return m_disabledColour; }
    void setDisabledColour(Colour colour) { m_disabledColour = colour; }

    const char* getClassName() const override { return "s_gui_drawer_slider_win_Thin"; }
    base::IObject* newInstance() const override { return thread::take<Thin>(); }
    void recycle() override { thread::giveBack(this); }
    // Clears all three colours back to 0, as the radio drawer does.
    void reset() override { m_colour = 0; m_secondColour = 0; m_disabledColour = 0; }

private:
    Colour m_colour = 0;
    Colour m_secondColour = 0;
    Colour m_disabledColour = 0;
};

}  // namespace s::gui::drawer::slider::win

namespace s::gui::drawer::combo::win {

// The combo drawer keeps a text colour and one other colour, both read through its interface and
// set only through the concrete type.
class Thin final : public IComboDrawer {
public:
    static constexpr int kPoolCapacity = 1000;

    Colour getTextColour() const override { return m_textColour; }
    void setTextColour(Colour colour) { m_textColour = colour; }
    Colour getColour() const override { return m_colour; }
    void setColour(Colour colour) { m_colour = colour; }

    const char* getClassName() const override { return "s_gui_drawer_combo_win_Thin"; }
    base::IObject* newInstance() const override { return thread::take<Thin>(); }
    void recycle() override { thread::giveBack(this); }
    // Both colours go back to 0, the initial value.
    void reset() override { m_textColour = 0; m_colour = 0; }

private:
    Colour m_textColour = 0;
    Colour m_colour = 0;
};

}  // namespace s::gui::drawer::combo::win

namespace s::gui::drawer::groupbox::win {

// The group box drawer keeps a frame colour and a caption colour.
class Thin final : public IGroupBoxDrawer {
public:
    static constexpr int kPoolCapacity = 1000;

    Colour getFrameColour() const override { return m_frameColour; }
    void setFrameColour(Colour colour) { m_frameColour = colour; }
    Colour getCaptionColour() const override { return m_captionColour; }
    void setCaptionColour(Colour colour) { m_captionColour = colour; }

    const char* getClassName() const override { return "s_gui_drawer_groupbox_win_Thin"; }
    base::IObject* newInstance() const override { return thread::take<Thin>(); }
    void recycle() override { thread::giveBack(this); }
    // Both colours go back to 0, the initial value.
    void reset() override { m_frameColour = 0; m_captionColour = 0; }

private:
    Colour m_frameColour = 0;
    Colour m_captionColour = 0;
};

}  // namespace s::gui::drawer::groupbox::win

namespace s::gui::drawer::tabbox::win {

// The tab box drawer keeps a main colour and a caption colour; its reset, like every other here,
// puts both back to 0.
class Thin final : public ITabBoxDrawer {
public:
    static constexpr int kPoolCapacity = 1000;

    Colour getColour() const override { return m_colour; }
    void setColour(Colour colour) { m_colour = colour; }
    Colour getCaptionColour() const override { return m_captionColour; }
    void setCaptionColour(Colour colour) { m_captionColour = colour; }

    const char* getClassName() const override { return "s_gui_drawer_tabbox_win_Thin"; }
    base::IObject* newInstance() const override { return thread::take<Thin>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override { m_colour = 0; m_captionColour = 0; }

private:
    Colour m_colour = 0;
    Colour m_captionColour = 0;
};

}  // namespace s::gui::drawer::tabbox::win
