#include "tests/support/memory/MallocFails.hpp"

#include <cerrno>
#include <cstdlib>

namespace {

// What the allocator does on this thread. Plain data: read by malloc itself, so it must need no
// allocation or initialisation of its own.
struct Fault {
    bool active = false;
    std::size_t fromSize = 0;   // 0: no size fails
    std::size_t atRequest = 0;  // 0: no single request fails
    std::size_t counted = 0;    // the size from which requests count towards it
    std::size_t requests = 0;
    std::size_t countedRequests = 0;
    std::size_t failures = 0;
    const void** callers = nullptr;  // where each counted request came from, up to `recorded`
    std::size_t recorded = 0;
};

thread_local Fault fault;

// Counts the request, made from `caller`; true when it is to fail.
[[maybe_unused]] bool fails(std::size_t size, const void* caller) {
    if (!fault.active) return false;
    ++fault.requests;
    if (size >= fault.counted) {
        ++fault.countedRequests;
        if (fault.countedRequests <= fault.recorded) fault.callers[fault.countedRequests - 1] = caller;
    }
    const bool failing = (fault.fromSize > 0 && size >= fault.fromSize) ||
                         (size >= fault.counted && fault.countedRequests == fault.atRequest);
    if (failing) {
        ++fault.failures;
        errno = ENOMEM;
    }
    return failing;
}

}  // namespace

namespace ovrix::testing {

MallocFails::MallocFails(std::size_t fromSize, std::size_t atRequest, std::size_t counted) {
    fault = Fault{.active = true, .fromSize = fromSize, .atRequest = atRequest, .counted = counted};
}

MallocFails MallocFails::fromSize(std::size_t bytes) { return MallocFails(bytes, 0, 0); }

MallocFails MallocFails::atRequest(std::size_t number, std::size_t bytes) { return MallocFails(0, number, bytes); }

MallocFails::~MallocFails() { fault.active = false; }

std::size_t MallocFails::requests() const { return fault.requests; }

std::size_t MallocFails::failures() const { return fault.failures; }

void MallocFails::recordCallers(std::span<const void*> callers) const {
    fault.callers = callers.data();
    fault.recorded = callers.size();
}

bool MallocFails::works() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

}  // namespace ovrix::testing

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// The program's own C allocator, which every library of the process calls: glibc's, unless a
// request is to fail. Exported whatever the build hides, or only the program's own calls would come
// here (clang hides them).
extern "C" {

void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* memory, std::size_t size) noexcept;
void __libc_free(void* memory) noexcept;

[[gnu::visibility("default")]] void* malloc(std::size_t size) noexcept {
    return fails(size, __builtin_return_address(0)) ? nullptr : __libc_malloc(size);
}

[[gnu::visibility("default")]] void* calloc(std::size_t count, std::size_t size) noexcept {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) bytes = static_cast<std::size_t>(-1);
    return fails(bytes, __builtin_return_address(0)) ? nullptr : __libc_calloc(count, size);
}

// A realloc to nothing frees, so it never fails.
[[gnu::visibility("default")]] void* realloc(void* memory, std::size_t size) noexcept {
    if (size > 0 && fails(size, __builtin_return_address(0))) return nullptr;
    return __libc_realloc(memory, size);
}

[[gnu::visibility("default")]] void free(void* memory) noexcept { __libc_free(memory); }

}  // extern "C"

#endif
