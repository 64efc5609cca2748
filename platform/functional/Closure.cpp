/*
 * Manages the reference count behind closures, whatever their signature. Copies add a reference to
 * one shared box, moves take it over and leave the source empty, and the last release destroys the
 * callable.
 */
#include "platform/functional/Closure.hpp"

namespace platform {

namespace {

void retain(closure_detail::Box* box) noexcept {
    // Relaxed order is enough because the caller already holds a reference, so the box cannot
    // vanish meanwhile.
    if (box != nullptr) box->references.fetch_add(1, std::memory_order_relaxed);
}

void release(closure_detail::Box* box) noexcept {
    // Acquire-release order makes every other thread's use of the callable happen before its
    // destruction.
    if (box != nullptr && box->references.fetch_sub(1, std::memory_order_acq_rel) == 1) box->destroy(box);
}

}  // namespace

ClosureBase::ClosureBase(const ClosureBase& other) noexcept : box_(other.box_), invoke_(other.invoke_) {
    retain(box_);
}

ClosureBase::ClosureBase(ClosureBase&& other) noexcept
    : box_(std::exchange(other.box_, nullptr)), invoke_(std::exchange(other.invoke_, nullptr)) {}

ClosureBase& ClosureBase::operator=(const ClosureBase& other) noexcept {
    retain(other.box_);  // before releasing ours: other may be held only through our callable
    release(std::exchange(box_, other.box_));
    invoke_ = other.invoke_;
    return *this;
}

ClosureBase& ClosureBase::operator=(ClosureBase&& other) noexcept {
    if (this != &other) {
        closure_detail::Box* old = std::exchange(box_, std::exchange(other.box_, nullptr));
        invoke_ = std::exchange(other.invoke_, nullptr);
        // Released last, because destroying the callable can run code that reaches this closure,
        // which by then holds its new state.
        release(old);
    }
    return *this;
}

ClosureBase::~ClosureBase() { release(box_); }

void ClosureBase::throwEmpty() { throw std::bad_function_call(); }

}  // namespace platform
