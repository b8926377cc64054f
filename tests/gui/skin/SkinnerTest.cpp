/*
 * Tests the Skinner and the sixteen ThinWindow skins it holds: their names and order, exact lookup
 * by name, selection with listener notification, the drawer class and colours in every slot of
 * every skin, the handing back of replaced drawers, and how the chosen skin name is stored and
 * read from settings. Skins are built from skin::skinTable(). roleColour maps a colour number
 * C1..C15 to the drawer getter that carries it, so SkinColoursTest can compare skins with rows
 * written out separately.
 */
#include "foundation/IEventListener.h"
#include "gui/drawer/Skinner.h"
#include "gui/drawer/TextFieldThin.h"
#include "gui/skin/ButtonThin.h"
#include "gui/skin/CheckBoxThin.h"
#include "gui/skin/SkinSetting.h"
#include "gui/base/Contrast.h"
#include "gui/skin/ThinWindow.h"
#include "gui/skin/WindowThin.h"
#include "settings/XmlMappedData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace s::gui;
using namespace s::gui::drawer;
using s::gui::drawer::skin::makeSkinner;

// Records every event code it receives, in order, so a test can count notifications.
class Counting final : public s::gui::events::IEventListener {
public:
    int onEvent(s::base::IObject*, int code) override
    {
        codes.push_back(code);
        return 0;
    }
    std::vector<int> codes;
};

TEST(SkinnerTest, HoldsTheSixteenSkinsInMenuOrder)
{
    s::thread::PooledPtr<Skinner> skinner(makeSkinner());
    EXPECT_EQ(skinner->getFamilyName(), "ThinWindow");
    const std::vector<std::string> expected{"White",      "Ivory",     "Black",  "Black II", "Black Black",
                                            "Black Black II", "Classic LG", "Beige", "Sky Blue", "Pink",
                                            "Salmon Red", "Yellow",    "Green",  "Orange",   "Khaki", "Indigo"};
    EXPECT_EQ(skinner->getSkinNames(), expected);
    // No skin is current until one is selected.
    EXPECT_EQ(skinner->getCurrentSkin(), nullptr);
    for (std::size_t i = 0; i < skinner->getSkinCount(); ++i)
        EXPECT_STREQ(skinner->getSkin(i)->getClassName(), "s_gui_drawer_skin_ThinWindow");
    // reset empties the skinner and brings back the "Basic" family name.
    skinner->reset();
    EXPECT_EQ(skinner->getFamilyName(), "Basic");
    EXPECT_EQ(skinner->getSkinCount(), 0u);
}

TEST(SkinnerTest, NamesAreFoundExactly)
{
    s::thread::PooledPtr<Skinner> skinner(makeSkinner());
    // Lookup is exact: case and leading spaces count, and a name not found, the empty name
    // included, gives -1.
    const std::pair<const char*, int> cases[] = {{"White", 0},        {"Ivory", 1},   {"ivory", -1}, {"Black Black II", 5},
                                                 {"Black Black ii", -1}, {"Indigo", 15}, {"", -1},      {" Ivory", -1}};
    for (const auto& [name, index] : cases)
        EXPECT_EQ(skinner->findSkin(name), index) << name;
}

// Trace of notifications: selecting Black Black II sends code 0 (1 event). Selecting it again by
// name or as index 5 sends nothing. An unknown name falls back to index 0, a change (2). Index 16
// is past the end and nothing happens. Index 1 selects Ivory (3). After removeListener, a further
// change reaches no one.
TEST(SkinnerTest, SelectingTellsTheListenersOnlyOfAChange)
{
    s::thread::PooledPtr<Skinner> skinner(makeSkinner());
    Counting listener;
    skinner->addListener(&listener);
    skinner->selectSkin("Black Black II");
    EXPECT_EQ(skinner->getCurrentSkin()->getName(), "Black Black II");
    EXPECT_EQ(listener.codes, std::vector<int>{0});
    skinner->selectSkin("Black Black II");
    skinner->selectSkinByIndex(5);
    EXPECT_EQ(listener.codes.size(), 1u) << "already current";
    skinner->selectSkin("No Such Skin");
    EXPECT_EQ(skinner->getCurrentIndex(), 0) << "an unknown name gives the first skin";
    skinner->selectSkinByIndex(16);
    EXPECT_EQ(skinner->getCurrentIndex(), 0) << "past the end changes nothing";
    skinner->selectSkinByIndex(1);
    EXPECT_EQ(skinner->getCurrentSkin()->getName(), "Ivory");
    EXPECT_EQ(listener.codes.size(), 3u);
    skinner->removeListener(&listener);
    skinner->selectSkinByIndex(2);
    EXPECT_EQ(listener.codes.size(), 3u);
}

TEST(SkinnerTest, EverySkinBuildsEverySlotFromItsColours)
{
    s::thread::PooledPtr<Skinner> skinner(makeSkinner());
    for (std::size_t i = 0; i < skinner->getSkinCount(); ++i) {
        // Skin i is built from row i of the table, so the two can be compared by index.
        const skin::SkinColours& c = skin::skinTable()[i];
        ISkin* s = skinner->getSkin(i);
        ASSERT_NE(s, nullptr);
        SCOPED_TRACE(s->getName());
        ASSERT_EQ(s->getName(), c.name);
        // Sixteen slots, each checked by class name, so a missing or wrong drawer is caught.
        const std::pair<s::base::IObject*, const char*> slots[] = {
            {s->getWindowDrawer(), "s_gui_drawer_window_win_Thin"},
            {s->getButtonDrawer(), "s_gui_drawer_button_win_Thin"},
            {s->getTextDrawer(), "s_gui_drawer_text_win_Basic"},
            {s->getScrollBarDrawer(), "s_gui_drawer_scrollbar_win_Thin"},
            {s->getCheckBoxDrawer(), "s_gui_drawer_checkbox_win_Thin"},
            {s->getRadioButtonDrawer(), "s_gui_drawer_radiobutton_win_Thin"},
            {s->getSliderDrawer(), "s_gui_drawer_slider_win_Thin"},
            {s->getCounterDrawer(), "s_gui_drawer_counter_win_Basic"},
            {s->getListHeaderDrawer(), "s_gui_drawer_listheader_win_Thin"},
            {s->getListBoxDrawer(), "s_gui_drawer_listbox_win_Thin"},
            {s->getStatusBarDrawer(), "s_gui_drawer_statusbar_win_Thin"},
            {s->getMenuDrawer(), "s_gui_drawer_menu_win_Basic"},
            {s->getComboDrawer(), "s_gui_drawer_combo_win_Thin"},
            {s->getGroupBoxDrawer(), "s_gui_drawer_groupbox_win_Thin"},
            {s->getTabBoxDrawer(), "s_gui_drawer_tabbox_win_Thin"},
            {s->getTextFieldDrawer(), "s_gui_drawer_textfield_win_Thin"},
        };
        for (const auto& [drawer, identity] : slots) {
            ASSERT_NE(drawer, nullptr) << identity;
            EXPECT_STREQ(drawer->getClassName(), identity);
        }
        // Glyphs, marks and texts take their colour made readable on what they are painted on.
        const auto ink = [](Colour colour, std::initializer_list<Colour> grounds) { return readableOn(colour, grounds); };
        // SkinColours is indexed from 1: c[1] is C1, the window ground.
        EXPECT_EQ(s->getWindowDrawer()->getBackgroundColour(), c[1]);
        EXPECT_EQ(s->getWindowDrawer()->getFrameColour(), c[2]);
        // The downcast relies on the class-name check above having confirmed button::win::Thin.
        auto* button = static_cast<button::win::Thin*>(s->getButtonDrawer());
        EXPECT_EQ(button->getNormalColour(), ink(c[4], {c[1]}));
        EXPECT_EQ(button->getDisabledColour(), c[3]);
        EXPECT_EQ(button->getPushedFill(), c[9]);
        EXPECT_EQ(button->getSetting(IButtonDrawer::FontRole::Normal).getTextColour(), ink(c[6], {c[1]}));
        EXPECT_EQ(button->getSetting(IButtonDrawer::FontRole::Disabled).getTextColour(), c[3]);
        EXPECT_EQ(button->getSetting(IButtonDrawer::FontRole::Pushed).getTextColour(), ink(c[10], {c[9]}));
        const ITextDrawer* text = s->getTextDrawer();
        EXPECT_EQ(text->getSetting(ITextDrawer::Role::Normal).getTextColour(), ink(c[6], {c[1]}));
        EXPECT_EQ(text->getSetting(ITextDrawer::Role::Normal).getEffectColour1(), c[1]);
        EXPECT_EQ(text->getSetting(ITextDrawer::Role::Normal).getEffectColour2(), c[7]);
        EXPECT_EQ(text->getSetting(ITextDrawer::Role::Disabled).getTextColour(), c[3]);
        EXPECT_EQ(text->getSetting(ITextDrawer::Role::LinkHover).getTextColour(), ink(c[4], {c[1]}));
        EXPECT_EQ(s->getScrollBarDrawer()->getThickness(), 15);
        EXPECT_EQ(s->getScrollBarDrawer()->getSecondColour(), c[8]);
        EXPECT_EQ(s->getCounterDrawer()->getColour1(), c[14]);
        EXPECT_EQ(s->getCounterDrawer()->getColour2(), c[15]);
        EXPECT_EQ(s->getListHeaderDrawer()->getTextColour(), ink(c[10], {c[9]}));
        EXPECT_EQ(s->getListBoxDrawer()->getAlternateRowBackground(), c[13]);
        EXPECT_EQ(s->getStatusBarDrawer()->getPreferredHeight(), 13);
        // The text field reads like the list's rows.
        const auto& field = static_cast<textfield::win::Thin*>(s->getTextFieldDrawer())->getColours();
        EXPECT_EQ(field.ground, c[11]);
        EXPECT_EQ(field.text, ink(c[12], {c[11]}));
        EXPECT_EQ(field.frame, c[4]);
        EXPECT_EQ(field.selection, c[9]);
        EXPECT_EQ(field.selectedText, ink(c[10], {c[9]}));
        EXPECT_EQ(s->getTextFieldDrawer()->getSetting(ITextFieldDrawer::FontRole::Placeholder).getTextColour(),
                  halfway(c[12], c[11]));
        EXPECT_EQ(s->getMenuDrawer()->getHighlightTextColour(), ink(c[1], {c[4]}));
        EXPECT_EQ(s->getGroupBoxDrawer()->getFrameColour(), c[5]);
        // Only Classic LG has dark rows (C11 0x313131, C12 0xBFBFBF); the other skins have black
        // text on white.
        const bool dark = s->getName() == "Classic LG";
        EXPECT_EQ(s->getListBoxDrawer()->getRowBackground(), dark ? fromRgbHex(0x313131) : fromRgbHex(0xFFFFFF));
        EXPECT_EQ(s->getListBoxDrawer()->getRowText(), dark ? fromRgbHex(0xBFBFBF) : fromRgbHex(0x000000));
    }
}

// A window drawer that counts its give-backs (it stays the test's).
class CountedWindowDrawer final : public IWindowDrawer {
public:
    // Counts recycle calls without freeing anything, because the instances live on the test's
    // stack.
    int recycled = 0;
    void paintFrame(cairo_t*, const WindowFace&) override {}
    void paintBackground(cairo_t*, const s::platform::Rect&) override {}
    int getClientInset(bool) const override { return 0; }
    Colour backgroundFor(Colour) const override { return 0; }
    std::vector<s::platform::Rect> region(int, int) const override { return {}; }
    void paintFocus(cairo_t*, const s::platform::Rect&) override {}
    Colour getBackgroundColour() const override { return 0; }
    Colour getFrameColour() const override { return 0; }
    const char* getClassName() const override { return "s_gui_testing_CountedWindowDrawer"; }
    // Returns a new heap instance that the caller takes over.
    s::base::IObject* newInstance() const override { return new CountedWindowDrawer(); }
    void recycle() override { ++recycled; }
    void reset() override {}
};

// Setting the same drawer again leaves its count at zero. Replacing it gives the old drawer back
// exactly once. Destroying the skin gives back the drawer it holds at the time.
TEST(SkinnerTest, ASkinGivesTheDrawerItReplacesBack)
{
    s::thread::PooledPtr<skin::ThinWindow> skin(skin::makeThinWindowSkin(skin::skinTable()[0]));
    CountedWindowDrawer first;
    CountedWindowDrawer second;
    skin->setWindowDrawer(&first);
    EXPECT_EQ(skin->getWindowDrawer(), &first);
    skin->setWindowDrawer(&first);
    EXPECT_EQ(skin->getWindowDrawer(), &first) << "setting the same drawer keeps it";
    EXPECT_EQ(first.recycled, 0) << "and does not give it back";
    skin->setWindowDrawer(&second);
    EXPECT_EQ(first.recycled, 1) << "the replaced drawer goes back once";
    EXPECT_EQ(second.recycled, 0);
    // Needed: first and second are declared after the skin and so would be destroyed before it.
    // Resetting here lets the skin hand its drawer back while both still exist.
    skin.reset();
    EXPECT_EQ(first.recycled, 1);
    EXPECT_EQ(second.recycled, 1) << "the skin gives its drawers back with itself";
}

// Colour n of a skin as its drawers carry it, by the role the colour has.
Colour roleColour(ISkin& s, int n)
{
    const auto* button = static_cast<const button::win::Thin*>(s.getButtonDrawer());
    const s::gui::win::FontSetting& text = s.getTextDrawer()->getSetting(ITextDrawer::Role::Normal);
    switch (n) {
    case 1: return s.getWindowDrawer()->getBackgroundColour();
    case 2: return s.getWindowDrawer()->getFrameColour();
    case 3: return button->getDisabledColour();
    case 4: return s.getListHeaderDrawer()->getColour();
    case 5: return s.getGroupBoxDrawer()->getFrameColour();
    case 6: return text.getTextColour();
    case 7: return text.getEffectColour2();
    case 8: return s.getScrollBarDrawer()->getSecondColour();
    case 9: return button->getPushedFill();
    case 10: return button->getSetting(IButtonDrawer::FontRole::Pushed).getTextColour();
    case 11: return s.getListBoxDrawer()->getRowBackground();
    case 12: return s.getListBoxDrawer()->getRowText();
    case 13: return s.getListBoxDrawer()->getAlternateRowBackground();
    case 14: return s.getCounterDrawer()->getColour1();
    default: return s.getCounterDrawer()->getColour2();
    }
}

struct SkinRow {
    const char* name;
    // Zero-based: colours[0] is C1, unlike SkinColours.
    std::uint32_t colours[15];  // C1 to C15 as RRGGBB
};

class SkinColoursTest : public ::testing::TestWithParam<SkinRow> {};

TEST_P(SkinColoursTest, EveryRoleHasItsColour)
{
    const SkinRow& row = GetParam();
    s::thread::PooledPtr<Skinner> skinner(makeSkinner());
    const int index = skinner->findSkin(row.name);
    ASSERT_GE(index, 0);
    ISkin* s = skinner->getSkin(static_cast<std::size_t>(index));
    for (int n = 1; n <= 15; ++n) {
        // C10 is carried only as text on C9, made readable there.
        const std::uint32_t expected =
            n == 10 ? toRgbHex(readableOn(fromRgbHex(row.colours[9]), {fromRgbHex(row.colours[8])})) : row.colours[n - 1];
        EXPECT_EQ(toRgbHex(roleColour(*s, n)), expected) << "C" << n;
    }
}

// Written from the colour table of the skins, not from the program's own.
INSTANTIATE_TEST_SUITE_P(
    Skins, SkinColoursTest,
    ::testing::Values(SkinRow{"Black Black II", {0x000000, 0x333333, 0x333333, 0xB0B0B0, 0xB0B0B0, 0xDDDDDD, 0x333333,
                                                 0x999999, 0xCCCCCC, 0x000000, 0xFFFFFF, 0x000000, 0xEEEEEE, 0xD5EB6B,
                                                 0xFFA500}},
                      SkinRow{"Ivory", {0xF2F0E6, 0x000000, 0xAAAAAA, 0x000000, 0x000000, 0x000000, 0xEEEEEE, 0xB0B0B0,
                                        0xB0B0B0, 0xF0EEE4, 0xFFFFFF, 0x000000, 0xEEEEEE, 0xB0B0B0, 0xFFA500}},
                      SkinRow{"Classic LG", {0x747474, 0x111111, 0x565656, 0x111111, 0x111111, 0xFFFFFF, 0x333333,
                                             0x747474, 0x191919, 0xFFFFFF, 0x313131, 0xBFBFBF, 0x383838, 0xC3EA00,
                                             0x191919}},
                      SkinRow{"Salmon Red", {0xFF305C, 0xFFBDCB, 0xFFBDCB, 0xFFBDCB, 0xFFBDCB, 0xFFFFFF, 0x333333,
                                             0xFFBDCB, 0xFFBDCB, 0xFF305C, 0xFFFFFF, 0x000000, 0xEEEEEE, 0xFFC2E6,
                                             0xFFA500}}),
    [](const auto& test) {
        // Spaces are removed to form a valid test name: "Black Black II" becomes "BlackBlackII".
        std::string name = test.param.name;
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    });

struct SettingCase {
    // Null means no value is stored at all. An empty string is stored as a value, and both must
    // fall back to the default.
    const char* stored;  // null: nothing stored
    const char* selected;
};

class SkinSettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SkinSettingTest, TheStoredNameChoosesTheSkinAtStart)
{
    // Settings held in memory only, without a backing file.
    auto settings = s::xml::MappedData::openWithoutFile();
    if (GetParam().stored != nullptr)
        settings->setString(skin::kSkinSettingPath, "", GetParam().stored);
    s::thread::PooledPtr<Skinner> skinner(makeSkinner());
    // A stored name that matches no skin exactly (empty, wrong case, unknown) selects the default
    // name passed here.
    skin::applySkinSetting(*skinner, *settings, skin::kDefaultSkinName);
    EXPECT_EQ(skinner->getCurrentSkin()->getName(), GetParam().selected);
}

INSTANTIATE_TEST_SUITE_P(Names, SkinSettingTest,
                         ::testing::Values(SettingCase{nullptr, "Black Black II"}, SettingCase{"", "Black Black II"},
                                           SettingCase{"Ivory", "Ivory"}, SettingCase{"ivory", "Black Black II"},
                                           SettingCase{"Skin of another version", "Black Black II"}));

TEST(SkinSettingRulesTest, AWindowOfItsOwnKeepsItsSkinUnderItsPath)
{
    auto settings = s::xml::MappedData::openWithoutFile();
    s::thread::PooledPtr<Skinner> skinner(makeSkinner());
    // With a path, the name is stored under that path. Reading with the same path returns it;
    // reading without the path returns the given default.
    EXPECT_TRUE(skin::storeSkinName(*settings, "Pink", "MainWindow\\Skin"));
    EXPECT_EQ(skin::readSkinName(*settings, *skinner, "Classic LG", "MainWindow\\Skin"), "Pink");
    EXPECT_EQ(skin::readSkinName(*settings, *skinner, "Classic LG"), "Classic LG");
    // Without a path, storeSkinName writes the top-level "Skin" entry.
    EXPECT_TRUE(skin::storeSkinName(*settings, "Ivory"));
    EXPECT_EQ(settings->getString("Skin", "", ""), "Ivory");
}

}  // namespace
