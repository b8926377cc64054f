/*
 * Checks the object pool that Factory subclasses get. take hands out the last object given back,
 * or generates one. giveBack resets and keeps an object up to one past the capacity and destroys
 * the rest. A size budget mode also bounds each object's size and the total size kept, where a
 * size of -1 counts the object at sizeOf.
 */
#include "foundation/PoolerBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CountingFactory final : public s::thread::Factory {
public:
    using Factory::Factory;
    // destroyKept runs here because, in the base destructor, virtual calls no longer reach this
    // class's destroyObject.
    ~CountingFactory() override { destroyKept(); }

    void* generate() override
    {
        ++created;
        return new int(0);
    }
    void resetObject(void* object) override
    {
        ++resets;
        *static_cast<int*>(object) = 0;
    }
    void destroyObject(void*& object) override
    {
        ++destroyed;
        delete static_cast<int*>(object);
        object = nullptr;
    }
    int sizeOf(void*) const override { return 16; }
    s::base::IObject* newInstance() const override { return new CountingFactory(); }

    int created = 0;
    int resets = 0;
    int destroyed = 0;
};

TEST(PoolerBaseTest, KeepsOneMoreThanItsCapacity)
{
    CountingFactory factory;
    std::vector<void*> objects;
    for (int i = 0; i < 1002; ++i)
        objects.push_back(factory.take());
    for (void* object : objects)
        factory.giveBack(object, -1);
    // Of 1002 objects 1001 are kept, so the default capacity is 1000. Only the last object is
    // destroyed, and only the kept ones are reset.
    EXPECT_EQ(factory.getKeptCount(), 1001u);
    EXPECT_EQ(factory.destroyed, 1);
    EXPECT_EQ(factory.resets, 1001);
}

TEST(PoolerBaseTest, TakeReturnsTheLastGivenBackThenGenerates)
{
    CountingFactory factory(1);
    void* a = factory.take();
    void* b = factory.take();
    factory.giveBack(a, -1);
    factory.giveBack(b, -1);  // one over capacity is still kept
    EXPECT_EQ(factory.take(), b);
    EXPECT_EQ(factory.take(), a);
    void* c = factory.take();
    EXPECT_EQ(factory.created, 3);
    factory.dispose(a);
    EXPECT_EQ(a, nullptr);
    void* none = nullptr;
    factory.dispose(none);
    factory.giveBack(b, -1);
    factory.giveBack(c, -1);
    EXPECT_EQ(factory.destroyed, 1);
    EXPECT_STREQ(factory.getClassName(), "s_thread_Factory");
}

TEST(PoolerBaseTest, SizeBudgetBoundsEachObjectAndTheTotal)
{
    CountingFactory factory;
    // Largest size 16 and budget 40: no kept object may be over 16, and the kept sizes may add up
    // to at most 40.
    factory.setSizeBudgetMode(true, 16, 40);
    void* a = factory.take();
    void* b = factory.take();
    void* c = factory.take();
    void* big = factory.take();
    factory.giveBack(big, 17);  // larger than the largest size
    EXPECT_EQ(factory.destroyed, 1);
    factory.giveBack(a, -1);  // sizeOf gives 16
    factory.giveBack(b, 16);
    EXPECT_EQ(factory.getCurrentTotalSize(), 32);
    factory.giveBack(c, -1);  // 48 would pass the budget of 40
    EXPECT_EQ(factory.destroyed, 2);
    // take removes the kept object's 16 from the 32.
    void* again = factory.take();
    EXPECT_EQ(factory.getCurrentTotalSize(), 16);
    factory.giveBack(again, -1);
}

TEST(PoolerBaseTest, TheTotalFollowsTheSizesObjectsWereKeptWith)
{
    CountingFactory factory;
    void* before = factory.take();
    factory.giveBack(before, -1);  // kept before the mode is on
    factory.setSizeBudgetMode(true, 16, 40);
    // Turning the mode on counts the object already kept at its sizeOf of 16.
    EXPECT_EQ(factory.getCurrentTotalSize(), 16);

    void* small = factory.take();
    EXPECT_EQ(factory.getCurrentTotalSize(), 0);
    factory.giveBack(small, 4);  // counted with the size given, not sizeOf
    void* other = factory.take();
    // take subtracts the 4 that small was kept with, so the total goes back to 0.
    EXPECT_EQ(other, small);
    EXPECT_EQ(factory.getCurrentTotalSize(), 0);

    // With the total exact, the budget takes exactly what it has room for.
    void* a = factory.take();
    factory.giveBack(other, 12);
    factory.giveBack(a, 16);
    EXPECT_EQ(factory.getCurrentTotalSize(), 28);
    EXPECT_EQ(factory.getKeptCount(), 2u);

    factory.setSizeBudgetMode(false);
    EXPECT_EQ(factory.getCurrentTotalSize(), 0);
}

}  // namespace
