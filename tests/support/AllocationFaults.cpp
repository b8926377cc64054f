#include "support/AllocationFaults.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int t_countdown = 0;
thread_local bool t_failed = false;

}  // namespace

namespace test_support {

void failAllocation(int nth)
{
    t_countdown = nth;
    t_failed = false;
}

bool allocationFailed()
{
    return t_failed;
}

}  // namespace test_support

void* operator new(std::size_t size)
{
    if (t_countdown > 0 && --t_countdown == 0) {
        t_failed = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
