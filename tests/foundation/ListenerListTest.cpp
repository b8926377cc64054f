/*
 * Checks that a listener list delivers an event to its listeners in the order added, reaches
 * listeners added while it is delivering, and removes only the first entry of a listener listed
 * twice.
 */
#include "foundation/IObject.h"
#include "foundation/ListenerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using s::gui::events::IEventListener;
using s::gui::events::ListenerList;

struct Source final : s::base::IObject {
    const char* getClassName() const override { return "test_Source"; }
    s::base::IObject* newInstance() const override { return new Source(); }
};

struct Recorder final : IEventListener {
    explicit Recorder(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    int onEvent(s::base::IObject*, int code) override
    {
        m_log.push_back(m_name + ":" + std::to_string(code));
        return 0;
    }
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST(ListenerListTest, DeliversInOrderAndIncludesListenersAddedDuringDelivery)
{
    std::vector<std::string> log;
    ListenerList list;
    Recorder late(log, "late");
    // Adds late to the list from inside fire; late's entry in the log shows that the delivery in
    // progress reaches it with the same code.
    struct Adder final : IEventListener {
        Adder(ListenerList& list, IEventListener& toAdd) : m_list(list), m_toAdd(toAdd) {}
        int onEvent(s::base::IObject*, int) override
        {
            m_list.add(&m_toAdd);
            return 0;
        }
        ListenerList& m_list;
        IEventListener& m_toAdd;
    } adder(list, late);
    Recorder first(log, "first");
    list.add(&first);
    list.add(&adder);
    Source source;
    list.fire(&source, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"first:7", "late:7"}));
}

TEST(ListenerListTest, RemoveTakesTheFirstOccurrenceOnly)
{
    std::vector<std::string> log;
    Recorder a(log, "a");
    Recorder b(log, "b");
    ListenerList list;
    list.add(&a);
    list.add(&b);
    list.add(&a);
    // a is listed twice, so removing it leaves b followed by the second a.
    EXPECT_TRUE(list.remove(&a));
    Source source;
    list.fire(&source, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"b:1", "a:1"}));
    list.clear();
    // After clear nothing is listed, so remove reports false.
    EXPECT_FALSE(list.remove(&a));
}

}  // namespace
