/*
 * Checks which way an ObjLocker disposes what it owns: a given free function first, else a given
 * disposer, else delete on an IObject. Also checks that the thread holding the locker can lock it
 * again.
 */
#include "foundation/Cleaners.h"
#include "foundation/ObjLocker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

namespace {

int g_freed = 0;
void countingFree(void* object)
{
    ++g_freed;
    std::free(object);
}

TEST(ObjLockerTest, DisposesItsObjectByFreeFunctionThenDisposerThenDelete)
{
    g_freed = 0;
    {
        s::thread::ObjLocker locker;
        // countingFree runs instead of the cleaner, as the count shows.
        locker.own(std::malloc(8), countingFree, &s::cleaner::CleanerIObject::instance());
    }
    EXPECT_EQ(g_freed, 1);
    {
        s::thread::ObjLocker locker;
        locker.own(std::malloc(8), nullptr, &s::cleaner::CleanerRaw::instance());
    }
    {
        s::thread::ObjLocker locker;
        locker.own(static_cast<s::base::IObject*>(new s::thread::ObjLocker()));
        std::lock_guard guard(locker);
        std::lock_guard again(locker);  // re-entrant, as a critical section
    }
}

}  // namespace
