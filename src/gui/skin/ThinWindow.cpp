/*
 * Builds the thin-window skins. makeThinWindowSkin takes a skin and one drawer per kind from the
 * thread's pools, sets each drawer's colours from entries of the colour set, and hands each drawer
 * to the skin through its setter; makeSkinner does this once for each colour set of the table.
 * Text, glyph and tick colours go through readableOn against the ground they are drawn on, while
 * frames and fills use the set's entries unchanged. reset empties the skin again.
 */
#include "gui/skin/ThinWindow.h"

#include "gui/base/Contrast.h"
#include "gui/drawer/CounterBasic.h"
#include "gui/drawer/ListBoxThin.h"
#include "gui/drawer/ListHeaderThin.h"
#include "gui/drawer/MenuBasic.h"
#include "gui/drawer/ScrollBarThin.h"
#include "gui/drawer/StatusBarThin.h"
#include "gui/drawer/TextFieldThin.h"
#include "gui/skin/ButtonThin.h"
#include "gui/skin/CheckBoxThin.h"
#include "gui/skin/SlotDrawers.h"
#include "gui/skin/WindowThin.h"
#include "gui/text/TextDrawer.h"

namespace s::gui::drawer::skin {

// Clearing each slot through its setter gives the held drawer back to its pool, so a reset skin
// holds no drawer and the same instance can be built up again.
void ThinWindow::reset()
{
    m_name.clear();
    setWindowDrawer(nullptr);
    setButtonDrawer(nullptr);
    setTextDrawer(nullptr);
    setScrollBarDrawer(nullptr);
    setCheckBoxDrawer(nullptr);
    setRadioButtonDrawer(nullptr);
    setSliderDrawer(nullptr);
    setCounterDrawer(nullptr);
    setListHeaderDrawer(nullptr);
    setListBoxDrawer(nullptr);
    setStatusBarDrawer(nullptr);
    setMenuDrawer(nullptr);
    setComboDrawer(nullptr);
    setGroupBoxDrawer(nullptr);
    setTabBoxDrawer(nullptr);
    setTextFieldDrawer(nullptr);
}

ThinWindow* makeThinWindowSkin(const SkinColours& c)
{
    // Glyphs, check marks and texts are painted in the skin's colours moved just far enough to
    // stand out from what they are painted on (kReadableContrast): some colour sets give an accent
    // or a caption colour close to its own ground. Frames and fills keep the set's colours; a
    // disabled part keeps its grey.
    const auto ink = [](Colour colour, std::initializer_list<Colour> grounds) { return readableOn(colour, grounds); };
    ThinWindow* skin = thread::take<ThinWindow>();
    skin->setName(c.name);

    auto* window = thread::take<window::win::Thin>();
    // The window's ground is entry 1; most inks below are checked against it because buttons,
    // labels, check boxes and menus are drawn on it.
    window->setBackgroundColour(c[1], true);
    window->setFrameColour(c[2]);
    window->setCorners(window::win::Thin::kSquare, window::win::Thin::kSquare);
    window->setFocusColour(c[4]);
    skin->setWindowDrawer(window);

    // setColours takes normal, disabled, pushed frame and pushed fill; the pushed frame is inked
    // against entry 9, the fill it surrounds.
    auto* button = thread::take<button::win::Thin>();
    // Buttons lie on the window's ground; a pushed one is filled with C9.
    button->setColours(ink(c[4], {c[1]}), c[3], ink(c[4], {c[9]}), c[9]);
    // Normal captions are inked against the window ground, pushed ones against the pushed fill,
    // and disabled ones keep entry 3 unchanged.
    button->setting(IButtonDrawer::FontRole::Normal).setTextColour(ink(c[6], {c[1]}));
    button->setting(IButtonDrawer::FontRole::Disabled).setTextColour(c[3]);
    button->setting(IButtonDrawer::FontRole::Pushed).setTextColour(ink(c[10], {c[9]}));
    skin->setButtonDrawer(button);

    auto* text = thread::take<text::win::Basic>();
    using Role = ITextDrawer::Role;
    text->setting(Role::Normal).setTextColour(ink(c[6], {c[1]}));
    text->setting(Role::Normal).setEffectColour1(c[1]);
    text->setting(Role::Normal).setEffectColour2(c[7]);
    text->setting(Role::Disabled).setTextColour(c[3]);
    text->setting(Role::Link).setTextColour(ink(c[6], {c[1]}));
    text->setting(Role::LinkHover).setTextColour(ink(c[4], {c[1]}));
    text->setting(Role::LinkPressed).setTextColour(ink(c[4], {c[1]}));
    // The effect colours of the other four roles are set in one loop to the same entries, 1 and 7,
    // that the normal role gets.
    for (Role role : {Role::Disabled, Role::Link, Role::LinkHover, Role::LinkPressed}) {
        text->setting(role).setEffectColour1(c[1]);
        text->setting(role).setEffectColour2(c[7]);
    }
    skin->setTextDrawer(text);

    auto* scrollBar = thread::take<scrollbar::win::Thin>();
    scrollBar->setColour(c[4]);
    scrollBar->setSecondColour(c[8]);
    skin->setScrollBarDrawer(scrollBar);

    auto* checkBox = thread::take<checkbox::win::Thin>();
    checkBox->setColours(ink(c[4], {c[1]}), ink(c[6], {c[1]}), c[3]);
    skin->setCheckBoxDrawer(checkBox);

    // The radio, slider, combo, group box and tab box drawers get raw entries with no ink step.
    auto* radio = thread::take<radiobutton::win::Thin>();
    radio->setColour(c[4]);
    radio->setTextColour(c[6]);
    radio->setDisabledColour(c[3]);
    skin->setRadioButtonDrawer(radio);

    auto* slider = thread::take<slider::win::Thin>();
    slider->setColour(c[4]);
    slider->setSecondColour(c[8]);
    slider->setDisabledColour(c[3]);
    skin->setSliderDrawer(slider);

    // The counter is transparent over the window ground and draws with entries 14 and 15, which no
    // other drawer here uses.
    auto* counter = thread::take<counter::win::Basic>();
    counter->setTransparent(true);
    counter->setBackgroundColour(c[1]);
    counter->setColour1(c[14]);
    counter->setColour2(c[15]);
    skin->setCounterDrawer(counter);

    auto* header = thread::take<listheader::win::Thin>();
    // The header's text is inked against entry 9, the second colour it is given, in the same way
    // as selected list text.
    header->setColours(c[4], c[9], ink(c[10], {c[9]}));
    skin->setListHeaderDrawer(header);

    auto* list = thread::take<listbox::win::Thin>();
    list->setRowBackground(c[11]);
    // Row text is checked against both row grounds, entries 11 and 13, because rows alternate
    // between them and the text must read on either one.
    list->setRowText(ink(c[12], {c[11], c[13]}));
    list->setSelectionColour(c[9]);
    list->setSelectedText(ink(c[10], {c[9]}));
    list->setAlternateRowBackground(c[13]);
    skin->setListBoxDrawer(list);

    auto* statusBar = thread::take<statusbar::win::Thin>();
    statusBar->setColour(c[4]);
    skin->setStatusBarDrawer(statusBar);

    auto* menu = thread::take<menu::win::Basic>();
    // Menu text is inked against the window ground, where menu entries are drawn.
    menu->setColours(ink(c[6], {c[1]}), c[4], c[1]);
    menu->setHotEntryFilled(false);
    skin->setMenuDrawer(menu);

    auto* combo = thread::take<combo::win::Thin>();
    combo->setTextColour(c[6]);
    combo->setColour(c[4]);
    skin->setComboDrawer(combo);

    auto* group = thread::take<groupbox::win::Thin>();
    group->setFrameColour(c[5]);
    group->setCaptionColour(c[6]);
    skin->setGroupBoxDrawer(group);

    auto* tab = thread::take<tabbox::win::Thin>();
    tab->setColour(c[4]);
    tab->setCaptionColour(c[6]);
    skin->setTabBoxDrawer(tab);

    // The field's ground and text are the list rows', so a filter box reads as part of the list.
    auto* field = thread::take<textfield::win::Thin>();
    textfield::win::TextFieldColours colours;
    colours.ground = c[11];
    colours.text = ink(c[12], {c[11]});
    colours.frame = c[4];
    colours.focusFrame = c[4];
    colours.selection = c[9];
    colours.selectedText = ink(c[10], {c[9]});
    colours.disabledGround = c[1];
    colours.disabledText = c[3];
    field->setColours(colours);
    skin->setTextFieldDrawer(field);
    // Every drawer in the returned skin was taken from this thread's pool.
    return skin;
}

// One skin per entry of skinTable, added to the skinner in the table's order.
Skinner* makeSkinner()
{
    Skinner* skinner = thread::take<Skinner>();
    skinner->setFamilyName("ThinWindow");
    for (const SkinColours& colours : skinTable())
        skinner->addSkin(makeThinWindowSkin(colours));
    return skinner;
}

}  // namespace s::gui::drawer::skin
