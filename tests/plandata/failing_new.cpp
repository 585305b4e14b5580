/*
 * Replaces the global operator new and delete of the test program, so that each allocation passes
 * through one function that counts it and can make it fail. The counters are plain variables that
 * need no allocation themselves.
 */
#include "failing_new.h"

#include <cstdlib>
#include <new>

namespace {

bool g_armed = false;
std::size_t g_remaining = 0;
std::size_t g_allocations = 0;

void* allocate(std::size_t size)
{
    ++g_allocations;
    if (g_armed) {
        // Disarmed before the throw, so allocations made while the failure is handled succeed
        // again.
        if (g_remaining == 0) {
            g_armed = false;
            throw std::bad_alloc();
        }
        --g_remaining;
    }
    // malloc may return null for size 0, which would look like exhausted memory.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

namespace testing_support {

void FailAllocationAfter(std::size_t allocations)
{
    g_remaining = allocations;
    g_armed = true;
}

std::size_t AllocationsSoFar()
{
    return g_allocations;
}

void StopFailingAllocations()
{
    g_armed = false;
}

} // namespace testing_support

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
