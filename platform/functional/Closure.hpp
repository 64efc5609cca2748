#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/foundation/Export.hpp"

namespace platform {

class ClosureBase;

namespace closure_detail {

// The shared, immutable callable. Its type is known only to the functions made with it.
struct Box {
    explicit Box(void (*destroyFn)(Box*) noexcept) noexcept : destroy(destroyFn) {}
    std::atomic<long> references{1};
    void (*destroy)(Box*) noexcept;
};

template <class F>
struct BoxOf final : Box {
    explicit BoxOf(F&& callable) : Box(&destroyBox), function(std::move(callable)) {}
    static void destroyBox(Box* box) noexcept { delete static_cast<BoxOf*>(box); }
    const F function;
};

template <class F>
struct IsFunctionWrapper : std::false_type {};
template <class Signature>
struct IsFunctionWrapper<std::function<Signature>> : std::true_type {};

// Null function pointers and empty wrappers make an empty closure rather than one that fails later.
template <class F>
bool isNullCallable(const F& f) noexcept {
    if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>) {
        return f == nullptr;
    } else if constexpr (IsFunctionWrapper<F>::value || std::is_base_of_v<ClosureBase, F>) {
        return !f;
    } else {
        return false;
    }
}

}  // namespace closure_detail

// What every closure type shares: holding, copying and releasing the box. Compiled once, so a
// copy, an assignment or a destruction is a call, whatever the signature.
class OVRIX_API ClosureBase {
public:
    explicit operator bool() const noexcept { return box_ != nullptr; }

protected:
    using ErasedInvoke = void (*)();

    ClosureBase() noexcept = default;
    ClosureBase(const ClosureBase& other) noexcept;
    ClosureBase(ClosureBase&& other) noexcept;
    ClosureBase& operator=(const ClosureBase& other) noexcept;
    ClosureBase& operator=(ClosureBase&& other) noexcept;
    ~ClosureBase();

    [[noreturn]] static void throwEmpty();

    closure_detail::Box* box_ = nullptr;
    ErasedInvoke invoke_ = nullptr;
};

template <class Signature>
class Closure;

// A copyable callable like std::function, made for handlers that views copy often: copies share one
// immutable callable (a reference count, no copy of the captures), and a closure type adds only its
// call and its destruction where it is made. The callable is called as const: a handler that must
// change what it captured holds a State, a Binding or a shared box instead. An empty closure (made
// from nothing, nullptr, a null function pointer or an empty std::function) throws
// std::bad_function_call when called.
template <class R, class... Args>
class Closure<R(Args...)> : public ClosureBase {
    using Invoke = R (*)(const closure_detail::Box*, Args&&...);

    template <class F>
    static constexpr bool accepts = !std::is_same_v<std::remove_cvref_t<F>, Closure> &&
                                    std::is_invocable_r_v<R, const std::decay_t<F>&, Args...>;

    template <class F>
    static R invokeBox(const closure_detail::Box* box, Args&&... args) {
        const F& function = static_cast<const closure_detail::BoxOf<F>*>(box)->function;
        if constexpr (std::is_void_v<R>) {
            std::invoke(function, std::forward<Args>(args)...);
        } else {
            return std::invoke(function, std::forward<Args>(args)...);
        }
    }

public:
    Closure() noexcept = default;
    Closure(std::nullptr_t) noexcept {}

    template <class F>
        requires accepts<F>
    Closure(F&& callable) {
        using Stored = std::decay_t<F>;
        if (closure_detail::isNullCallable(callable)) return;
        box_ = new closure_detail::BoxOf<Stored>(Stored(std::forward<F>(callable)));
        invoke_ = reinterpret_cast<ErasedInvoke>(&invokeBox<Stored>);
    }

    Closure& operator=(std::nullptr_t) noexcept {
        *this = Closure();
        return *this;
    }

    R operator()(Args... args) const {
        if (box_ == nullptr) throwEmpty();
        return reinterpret_cast<Invoke>(invoke_)(box_, std::forward<Args>(args)...);
    }

    friend bool operator==(const Closure& closure, std::nullptr_t) noexcept { return !closure; }
};

}  // namespace platform
