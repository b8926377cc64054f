/*
 * Checks that each singleton cleaner frees its own kind of allocation and sets the caller's
 * pointer to null. It runs an IObject's destructor and frees a malloc block and an operator new
 * block, and leaves a null pointer null.
 */
#include "foundation/Cleaners.h"
#include "foundation/IObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

TEST(CleanersTest, EachDisposesItsKindAndClearsThePointer)
{
    // Static so the local class can reach it, and set to 0 by hand because it lives on past each
    // run of the test.
    static int destructed;
    destructed = 0;
    struct Thing final : s::base::IObject {
        ~Thing() override { ++destructed; }
        const char* getClassName() const override { return "test_Thing"; }
        s::base::IObject* newInstance() const override { return new Thing(); }
    };
    void* thing = static_cast<s::base::IObject*>(new Thing());
    s::cleaner::CleanerIObject::instance().dispose(thing);
    EXPECT_EQ(thing, nullptr);
    EXPECT_EQ(destructed, 1);

    void* block = std::malloc(64);
    s::cleaner::CleanerRaw::instance().dispose(block);
    EXPECT_EQ(block, nullptr);

    void* raw = ::operator new(32);
    s::cleaner::CleanerRawObject::instance().dispose(raw);
    EXPECT_EQ(raw, nullptr);

    void* nothing = nullptr;
    s::cleaner::CleanerRaw::instance().dispose(nothing);
    EXPECT_EQ(nothing, nullptr);
}

}  // namespace
