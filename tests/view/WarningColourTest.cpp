/*
 * Tests that the warning colour is amber for the dark skin named here and deep red for a light
 * skin.
 */
#include "view/WarningColour.h"

#include <gtest/gtest.h>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;

TEST(WarningColour, StandsOutFromLightAndDarkSkins)
{
    // 0x00BBGGRR.
    constexpr s::gui::Colour kDeepRed = 0x2000B0;
    constexpr s::gui::Colour kAmber = 0x00B3FF;
    EXPECT_EQ(fa::warningColourOf("Black Black II"), kAmber);
    EXPECT_EQ(fa::warningColourOf("Ivory"), kDeepRed);
    EXPECT_EQ(fa::warningColourOf(""), kDeepRed) << "the look without a skin is light";
    // Unknown skin names also get the light-skin red.
    EXPECT_EQ(fa::warningColourOf("no such skin"), kDeepRed);
}

}  // namespace
