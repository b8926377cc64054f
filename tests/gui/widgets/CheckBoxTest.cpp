/*
 * Checks the CheckBox widget on a headless desk. It covers which state changes reach its checked
 * and unchecked listeners, how an ampersand in its caption is measured, the order in which its
 * binders switch their targets, how wrapping and eliding change its sizes, and which font setters
 * reach its disabled font. Most tests place the box in a window through the HeadlessDesk fixture
 * and drive it with simulated clicks at (4, 4). The rest leave it unplaced and only measure it or
 * send it messages.
 */
#include "ToolkitTesting.h"
#include "gui/component/Box.h"
#include "gui/component/PrivateMessages.h"
#include "gui/drawer/CheckBoxMetrics.h"
#include "gui/widgets/CheckBox.h"

#include <gtest/gtest.h>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::testing::EventLog;
using s::gui::testing::HeadlessDesk;
using s::platform::Rect;

// Adds nothing to HeadlessDesk; it only gives these tests their own suite name.
class CheckBoxTest : public HeadlessDesk {};

// How a case reaches the box: a simulated click, setChecked or setCheckedSilently with the case's
// value, or a click made after setNotify(false).
enum class Action { UserClick, SetChecked, SetCheckedSilently, UserClickNotifyOff };

// One row of the notification table. Only the two setter actions read value. codes lists, in
// order, the event codes the log must hold afterwards, and an empty list means no listener was
// told.
struct NotifyCase {
    const char* name;
    bool startChecked;
    Action action;
    bool value;
    bool endChecked;
    std::vector<int> codes;
};

class CheckBoxNotifyTest : public CheckBoxTest, public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(CheckBoxNotifyTest, OnlyTheUsersChangesAreTold)
{
    const NotifyCase& c = GetParam();
    CheckBox* box = place(makeCheckBox("Write >", c.startChecked));
    EventLog events;
    // The same log serves as both listeners, so codes() shows which of the two was told and in
    // what order.
    box->addCheckedListener(&events);
    box->addUncheckedListener(&events);
    switch (c.action) {
    // (4, 4) is the point inside the box that every click in this file uses.
    case Action::UserClick: click(*box, 4, 4); break;
    case Action::SetChecked: box->setChecked(c.value); break;
    case Action::SetCheckedSilently: box->setCheckedSilently(c.value); break;
    // Notification goes off before the click, so this case shows that the state still flips while
    // nobody is told.
    case Action::UserClickNotifyOff:
        box->setNotify(false);
        click(*box, 4, 4);
        break;
    }
    EXPECT_EQ(box->isChecked(), c.endChecked);
    EXPECT_EQ(events.codes(), c.codes);
}

// The lambda names each instance after its row. For example, SameStateTellsNobody starts checked
// and sets true again, so the state stays true and no code is logged.
INSTANTIATE_TEST_SUITE_P(
    Rules, CheckBoxNotifyTest,
    ::testing::Values(NotifyCase{"UserChecks", false, Action::UserClick, false, true, {CheckBox::kChecked}},
                      NotifyCase{"UserUnchecks", true, Action::UserClick, false, false, {CheckBox::kUnchecked}},
                      NotifyCase{"SetCheckedTellsNobody", false, Action::SetChecked, true, true, {}},
                      NotifyCase{"SetUncheckedTellsNobody", true, Action::SetChecked, false, false, {}},
                      NotifyCase{"SilentlyTellsNobody", false, Action::SetCheckedSilently, true, true, {}},
                      NotifyCase{"SameStateTellsNobody", true, Action::SetChecked, true, true, {}},
                      NotifyCase{"NotifyOffToggles", false, Action::UserClickNotifyOff, false, true, {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CheckBoxTest, SilentSettingKeepsNotificationOn)
{
    CheckBox* box = place(makeCheckBox("Create +", false));
    EventLog events;
    box->addCheckedListener(&events);
    box->addUncheckedListener(&events);
    // The silent set leaves the box checked without any event, so the click that follows unchecks
    // it. That click must be told as kUnchecked alone, which shows the silent call left
    // notification on.
    box->setCheckedSilently(true);
    click(*box, 4, 4);
    EXPECT_EQ(events.codes(), std::vector<int>{CheckBox::kUnchecked});
}

TEST_F(CheckBoxTest, AnAmpersandIsShownAsItIs)
{
    CheckBox* box = place(makeCheckBox("Save & Exit", false));
    EXPECT_EQ(box->getText(), "Save & Exit");
    // The expected width comes from the drawer's own measuring function, so the widget's preferred
    // width must match it exactly.
    const drawer::TextSizes full = drawer::checkBoxSizes("Save & Exit", box->getFont());
    EXPECT_EQ(box->getPreferredWidth(), full.prefWidth);
    // A caption without the ampersand must be narrower, so the '&' is drawn as a character and not
    // dropped.
    EXPECT_GT(full.prefWidth, drawer::checkBoxSizes("Save Exit", box->getFont()).prefWidth);

    // Taken as a prefix, an ampersand would vanish before the letter it marks, and a doubled
    // one would show as one: each pair would then be as wide.
    const std::pair<const char*, const char*> wider[] = {
        {"Save &Exit", "Save Exit"}, {"Save &&Exit", "Save &Exit"}, {"&", ""}};
    // For example, {"&", ""}: a caption holding only an ampersand must be wider than an empty one.
    for (const auto& [text, narrower] : wider) {
        // These boxes are never placed; each PooledPtr hands its box back at the end of its
        // iteration.
        s::thread::PooledPtr<CheckBox> a(makeCheckBox(text, false));
        s::thread::PooledPtr<CheckBox> b(makeCheckBox(narrower, false));
        EXPECT_GT(a->getPreferredWidth(), b->getPreferredWidth()) << text;
    }
}

// Records the order in which targets are switched.
class Target final : public s::gui::events::IBindTarget {
public:
    // The log is borrowed, not owned, so the vector must outlive every target that writes to it.
    Target(std::vector<std::pair<int, bool>>* log, int id) : m_log(log), m_id(id) {}
    // Each switch is appended as (id, enabled), so one comparison checks both the order and the
    // value.
    void setEnabled(bool enabled) override { m_log->emplace_back(m_id, enabled); }
    // Editability is not part of what these tests record.
    void setEditable(bool) override {}

private:
    std::vector<std::pair<int, bool>>* m_log;
    int m_id;
};

TEST_F(CheckBoxTest, BindersSwitchTheirTargetsInOrder)
{
    CheckBox* box = place(makeCheckBox("Drive", false));
    std::vector<std::pair<int, bool>> log;
    Target a(&log, 1);
    Target b(&log, 2);
    Target c(&log, 3);
    // Each call adds one binding; the log must list the targets in the order they were bound.
    box->enableWhileChecked(&a);
    box->enableWhileChecked(&b);
    box->enableWhileChecked(&c);
    click(*box, 4, 4);
    EXPECT_EQ(log, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {3, true}}));
    log.clear();
    // The second click unchecks the box, so the same three targets are switched off in the same
    // order.
    click(*box, 4, 4);
    EXPECT_EQ(log, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {3, false}}));

    log.clear();
    Target d(&log, 4);
    // Target d is bound twice. The next click checks the box, so a, b and c are enabled again and
    // d gets a single entry, disabled, after them.
    box->disableWhenChecked(&d);
    box->enableWhenUnchecked(&d);
    click(*box, 4, 4);
    EXPECT_EQ(log, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {3, true}, {4, false}}));

}

TEST_F(CheckBoxTest, AResetBoxKeepsNoBindings)
{
    std::vector<std::pair<int, bool>> log;
    Target a(&log, 1);
    // This box is never placed. The reflected click message is sent straight to it, toggles it as
    // a user click would, and fires the binding once.
    CheckBox* box = makeCheckBox("Drive", false);
    box->enableWhenChecked(&a);
    box->sendMessage(s::gui::msg::kReflectedClick);
    EXPECT_EQ(log.size(), 1u);
    // After recycle, the next makeCheckBox must start unchecked and carry no binding to target a,
    // so its click leaves the log at one entry.
    box->recycle();
    CheckBox* again = makeCheckBox("Drive", false);
    again->sendMessage(s::gui::msg::kReflectedClick);
    EXPECT_TRUE(again->isChecked());
    EXPECT_EQ(log.size(), 1u) << "the old binding went back with its binder";
    again->recycle();
}

TEST_F(CheckBoxTest, AWrappingCheckBoxWrapsBesideItsBox)
{
    s::thread::PooledPtr<CheckBox> box(makeCheckBox("Iconize on mouse wheel click", false));
    box->setWordWrap(true);
    const int single = box->getPreferredWidth();
    EXPECT_LT(box->getMinWidth(), single);
    // With a one-line width of 200, for example, the box is offered 100. It must wrap to at most
    // that width and grow taller than its minimum height.
    box->resizeWithin(single / 2, 0);
    EXPECT_LE(box->getWidth(), single / 2);
    EXPECT_GT(box->getHeight(), box->getMinHeight());
}

// An eliding check box (its caption ends in "…" where it is narrower, as the text drawer draws
// it) can be as narrow as its mark and a pixel of its caption; a plain one keeps its caption.
TEST_F(CheckBoxTest, AnElidingCheckBoxShrinksToItsMark)
{
    s::thread::PooledPtr<CheckBox> plain(makeCheckBox("/srv/a-folder-with-a-long-name", false));
    s::thread::PooledPtr<CheckBox> eliding(makeCheckBox("/srv/a-folder-with-a-long-name", false));
    eliding->setEllipsis(true);
    EXPECT_TRUE(eliding->getDisabledFont().isEndEllipsis());
    EXPECT_EQ(plain->getMinWidth(), plain->getPreferredWidth());
    EXPECT_EQ(eliding->getPreferredWidth(), plain->getPreferredWidth());
    // checkGlyphExtent, computed from the min height, gives the width of the mark alone.
    const int mark = drawer::checkGlyphExtent(eliding->getMinHeight());
    EXPECT_EQ(eliding->getMinWidth(), mark + 1);
    for (CheckBox* box : {plain.get(), eliding.get()})
        box->resizeWithin(mark + 40, 100);
    EXPECT_EQ(eliding->getWidth(), mark + 40);
    EXPECT_EQ(plain->getWidth(), plain->getPreferredWidth());
}

TEST_F(CheckBoxTest, FontSettersReachBothFontsButTheColourOnlyTheNormalOne)
{
    s::thread::PooledPtr<CheckBox> box(makeCheckBox("Delete -", false));
    // Every setter is called on the box and then checked on both fonts in the loop below, so a
    // setter that reached only one font would fail there.
    box->setFontSizeCode(100);
    box->setFace("Serif");
    box->setItalic(true);
    box->setUnderline(true);
    box->setStrikeOut(true);
    box->setWeight(300);
    box->setQuality(Font::kNonAntialiasedQuality);
    box->setTextColour(rgb(10, 20, 30));
    for (const Font* f : {&box->getFont(), &box->getDisabledFont()}) {
        EXPECT_EQ(f->getSizeCode(), 100);
        EXPECT_EQ(f->getFace(), "Serif");
        EXPECT_TRUE(f->isItalic());
        EXPECT_TRUE(f->isUnderline());
        EXPECT_TRUE(f->isStrikeOut());
        EXPECT_EQ(f->getWeight(), 300);
        EXPECT_EQ(f->getQuality(), Font::kNonAntialiasedQuality);
    }
    // Only the normal font takes the text colour; the disabled font keeps the system grey-text
    // colour.
    EXPECT_EQ(box->getTextColour(), rgb(10, 20, 30));
    EXPECT_EQ(box->getDisabledFont().getTextColour(), system_colour::kGrayText) << "disabled stays grey";
    EXPECT_EQ(box->getFontSizeCode(), 100);
    EXPECT_EQ(box->getFace(), "Serif");
    EXPECT_TRUE(box->isItalic());
    EXPECT_TRUE(box->isUnderline());
    EXPECT_TRUE(box->isStrikeOut());
    EXPECT_EQ(box->getWeight(), 300);
    // After setWeight(300), isBold reads false. The setBold call that follows must still reach the
    // disabled font.
    EXPECT_FALSE(box->isBold());
    EXPECT_EQ(box->getQuality(), Font::kNonAntialiasedQuality);
    box->setBold(true);
    EXPECT_TRUE(box->getDisabledFont().isBold());
}

}  // namespace
