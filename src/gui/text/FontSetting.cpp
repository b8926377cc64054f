#include "gui/text/FontSetting.h"

#include "gui/text/Font.h"

namespace s::gui::win {

Font* FontSetting::makeFont() const
{
    Font* font = thread::take<Font>();
    font->assignFrom(*this);
    return font;
}

const FontSetting& plainDisabledSetting()
{
    static const FontSetting setting = [] {
        FontSetting s;
        s.setTextColour(system_colour::kGrayText);
        return s;
    }();
    return setting;
}

}  // namespace s::gui::win
