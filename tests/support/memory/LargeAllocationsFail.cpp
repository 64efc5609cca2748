/*
 * Replaces the program's global operator new and delete so that a test can make allocations fail.
 * The throwing forms first ask NthAllocationFails, then compare the size with the threshold held
 * here; the nothrow forms check only the threshold. What is granted comes from malloc, so each
 * delete form hands it to free.
 */
#include "tests/support/memory/LargeAllocationsFail.hpp"

#include "tests/support/memory/NthAllocationFails.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Shared by all threads and constant-initialized, so allocations made before main already read 0.
std::atomic<std::size_t> failFrom{0};  // 0: nothing fails

void* allocate(std::size_t size) noexcept {
    const std::size_t from = failFrom.load(std::memory_order_relaxed);
    if (from > 0 && size >= from) return nullptr;
    // malloc(0) may answer null, which would pass for memory running out.
    return std::malloc(size > 0 ? size : 1);
}

void* allocateOrThrow(std::size_t size) {
    // Asked before the size is looked at, so a request the threshold refuses still counts towards
    // the n-th.
    if (ovrix::testing::NthAllocationFails::failsNow()) throw std::bad_alloc();
    if (void* memory = allocate(size)) return memory;
    throw std::bad_alloc();
}

}  // namespace

namespace ovrix::testing {

LargeAllocationsFail::LargeAllocationsFail(std::size_t bytes) { failFrom.store(bytes); }

// Goes back to 0, not to an earlier threshold, so these do not nest.
LargeAllocationsFail::~LargeAllocationsFail() { failFrom.store(0); }

}  // namespace ovrix::testing

// Every form a library or the sanitizer's runtime would otherwise pair with its own (the aligned
// ones are left whole to the library).
void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
