#pragma once

#include <sys/mman.h>

#include <new>
#include <stdexcept>
#include <utility>

namespace ovrix::testing {

// A T in memory shared with every process forked after it is made: what a child writes there, its
// parent reads (at once, through atomics, or once the child has ended, whatever way it ended). T
// must not own memory of the heap: a child's heap is a copy of its own.
template <typename T>
class SharedWithChildren {
public:
    template <typename... Arguments>
    explicit SharedWithChildren(Arguments&&... arguments) {
        void* memory = ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::runtime_error("no memory to share with child processes");
        try {
            value_ = new (memory) T(std::forward<Arguments>(arguments)...);
        } catch (...) {
            ::munmap(memory, sizeof(T));
            throw;
        }
    }
    ~SharedWithChildren() {
        value_->~T();
        ::munmap(value_, sizeof(T));
    }
    SharedWithChildren(const SharedWithChildren&) = delete;
    SharedWithChildren& operator=(const SharedWithChildren&) = delete;

    T* get() const { return value_; }
    T* operator->() const { return value_; }
    T& operator*() const { return *value_; }

private:
    T* value_ = nullptr;
};

}  // namespace ovrix::testing
