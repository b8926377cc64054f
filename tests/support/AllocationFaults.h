#pragma once

namespace test_support {

// Failure injection for allocations: a test binary that links AllocationFaults.cpp replaces the
// global operators new and delete, and the calling thread's n-th allocation from now on (1: the
// next one) fails: std::bad_alloc, or null from the nothrow forms. 0 disarms. Other threads are
// not affected.
void failAllocation(int nth);
// True when the armed failure has happened on this thread since it was armed.
bool allocationFailed();

}  // namespace test_support
