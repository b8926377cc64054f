/*
 * Picks a warning colour from the brightness of the named skin's background, with deep red for a
 * skin that is not found.
 */
#include "view/WarningColour.h"

#include "gui/skin/SkinColours.h"

namespace s::file::gui::dialogs::fileaccess {

::s::gui::Colour warningColourOf(std::string_view skinName)
{
    constexpr std::uint32_t kDeepRed = 0xB00020;
    constexpr std::uint32_t kAmber = 0xFFB300;
    for (const ::s::gui::drawer::skin::SkinColours& skin : ::s::gui::drawer::skin::skinTable()) {
        if (skin.name != skinName)
            continue;
        // The background's luma (ITU-R BT.601) decides light or dark.
        const std::uint32_t background = skin.rrggbb[0];
        const unsigned red = (background >> 16) & 0xFF;
        const unsigned green = (background >> 8) & 0xFF;
        const unsigned blue = background & 0xFF;
        // A background of 0x202020 gives luma (299 + 587 + 114) * 32 / 1000 = 32, which is below
        // 128, so amber.
        const unsigned luma = (299 * red + 587 * green + 114 * blue) / 1000;
        return ::s::gui::fromRgbHex(luma < 128 ? kAmber : kDeepRed);
    }
    // Reached when no skin in the table has that name.
    return ::s::gui::fromRgbHex(kDeepRed);
}

}  // namespace s::file::gui::dialogs::fileaccess
