#pragma once
// Lets a test make the n-th following allocation of the test program fail, to see how a
// routine behaves when memory runs out, and count the allocations a routine makes.

#include <cstddef>

namespace testing_support {

// How many times operator new has run in this test program so far.
std::size_t AllocationsSoFar();

// The allocation after `allocations` more have succeeded throws std::bad_alloc, once.
void FailAllocationAfter(std::size_t allocations);
void StopFailingAllocations();

class AllocationFailure {
public:
    explicit AllocationFailure(std::size_t allocations) { FailAllocationAfter(allocations); }
    ~AllocationFailure() { StopFailingAllocations(); }
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;
};

} // namespace testing_support
