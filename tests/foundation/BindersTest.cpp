/*
 * Checks the binders that switch targets when a source fires. bindTarget puts one binder per kind
 * on a source's listener list and adds each target to it. A binder acts only on events from its
 * own source and calls every target in the order added, and releaseBinder returns it to its pool
 * reset. CheckSource mimics a check box whose checked and unchecked lists drive an Enabler and a
 * Disabler.
 */
#include "foundation/Binders.h"
#include "foundation/ListenerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using s::gui::events::ListenerList;

struct Source final : s::base::IObject {
    const char* getClassName() const override { return "test_Source"; }
    s::base::IObject* newInstance() const override { return new Source(); }
};

// Records each call as its name plus the new state, so a test can compare the whole order of calls
// across several targets.
struct Target final : s::gui::events::IBindTarget {
    Target(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void setEnabled(bool enabled) override { m_log.push_back(m_name + (enabled ? "+enabled" : "-enabled")); }
    void setEditable(bool editable) override { m_log.push_back(m_name + (editable ? "+editable" : "-editable")); }
    std::vector<std::string>& m_log;
    std::string m_name;
};

// A check box reduced to what binding needs: a checked and an unchecked list with their binders.
struct CheckSource final : s::base::IObject {
    const char* getClassName() const override { return "test_CheckSource"; }
    s::base::IObject* newInstance() const override { return new CheckSource(); }

    // The first call for a source takes a binder into the given pointer and lists it; later calls
    // only add the target to that binder, which the size check in the first test relies on.
    void enableWhileChecked(s::gui::events::IBindTarget* target)
    {
        s::gui::events::bindTarget(enablerOnChecked, this, checked, target);
        s::gui::events::bindTarget(disablerOnUnchecked, this, unchecked, target);
    }
    // Both lists are cleared before the binders are released, so no list still holds a binder once
    // it is back in the pool.
    void resetBindings()
    {
        checked.clear();
        unchecked.clear();
        s::gui::events::releaseBinder(enablerOnChecked);
        s::gui::events::releaseBinder(disablerOnUnchecked);
    }
    // Fires only the list of the new state, with code 1 on checked and 0 on unchecked.
    void setChecked(bool on) { (on ? checked : unchecked).fire(this, on ? 1 : 0); }

    ListenerList checked;
    ListenerList unchecked;
    s::gui::events::Enabler* enablerOnChecked = nullptr;
    s::gui::events::Disabler* disablerOnUnchecked = nullptr;
};

TEST(BindersTest, EnableExactlyWhileCheckedActsOnEveryTargetInOrder)
{
    std::vector<std::string> log;
    Target t1(log, "1"), t2(log, "2"), t3(log, "3");
    CheckSource box;
    box.enableWhileChecked(&t1);
    box.enableWhileChecked(&t2);
    box.enableWhileChecked(&t3);
    EXPECT_EQ(box.checked.size(), 1u);  // one binder per kind, however many targets
    box.setChecked(true);
    EXPECT_EQ(log, (std::vector<std::string>{"1+enabled", "2+enabled", "3+enabled"}));
    log.clear();
    box.setChecked(false);
    EXPECT_EQ(log, (std::vector<std::string>{"1-enabled", "2-enabled", "3-enabled"}));
    box.resetBindings();
}

TEST(BindersTest, IgnoresOtherSourcesAndEmptyTargetLists)
{
    std::vector<std::string> log;
    Target target(log, "t");
    Source mine, other;
    auto* editabler = s::thread::take<s::gui::events::Editabler>();
    editabler->setSource(&mine);
    // With no targets yet, an event from its own source changes nothing.
    editabler->onEvent(&mine, 0);
    EXPECT_TRUE(log.empty());
    // The same target added twice stays listed twice, so each event calls it twice.
    editabler->addTarget(&target);
    editabler->addTarget(&target);
    editabler->onEvent(&other, 0);
    EXPECT_TRUE(log.empty());
    // The code is not checked: any event from its own source acts, here 99.
    editabler->onEvent(&mine, 99);
    EXPECT_EQ(log, (std::vector<std::string>{"t+editable", "t+editable"}));
    editabler->recycle();

    auto* uneditabler = s::thread::take<s::gui::events::UnEditabler>();
    uneditabler->setSource(&mine);
    uneditabler->addTarget(&target);
    uneditabler->onEvent(&mine, 0);
    EXPECT_EQ(log.back(), "t-editable");
    EXPECT_STREQ(uneditabler->getClassName(), "s_gui_events_UnEditabler");
    uneditabler->recycle();
}

TEST(BindersTest, ResetGivesBindersBackAndANewBindingTakesAFreshOne)
{
    std::vector<std::string> log;
    Target target(log, "t");
    CheckSource box;
    box.enableWhileChecked(&target);
    s::gui::events::Enabler* first = box.enablerOnChecked;
    box.resetBindings();
    // After release the binder has forgotten both its source and its targets.
    EXPECT_EQ(first->getSource(), nullptr);  // kept in the pool, reset
    EXPECT_TRUE(first->getTargets().empty());
    box.enableWhileChecked(&target);
    ASSERT_NE(box.enablerOnChecked, nullptr);
    EXPECT_EQ(box.enablerOnChecked->getSource(), &box);
    EXPECT_EQ(box.enablerOnChecked->getTargets().size(), 1u);
    box.setChecked(true);
    EXPECT_EQ(log, (std::vector<std::string>{"t+enabled"}));
    box.resetBindings();
}

}  // namespace
