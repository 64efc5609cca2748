#pragma once
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/functional/Closure.hpp"

namespace platform {

// A two-way handle to a value owned elsewhere (a state, an observable object, a constant).
template <class T>
class Binding {
public:
    Binding(Closure<T()> get, Closure<void(T)> set) : get_(std::move(get)), set_(std::move(set)) {}

    // Always reads `value`; writes are dropped.
    static Binding constant(T value) {
        auto shared = std::make_shared<const T>(std::move(value));
        return Binding([shared] { return *shared; }, [](T) {});
    }

    T get() const { return get_(); }
    T operator*() const { return get_(); }
    void set(T value) const { set_(std::move(value)); }

    // A binding to a member of the bound value.
    template <class U, class C = T>
        requires std::is_class_v<C>
    Binding<U> member(U C::*field) const {
        auto self = *this;
        return Binding<U>([self, field] { return self.get().*field; },
                          [self, field](U v) {
                              T whole = self.get();
                              whole.*field = std::move(v);
                              self.set(std::move(whole));
                          });
    }

private:
    Closure<T()> get_;
    Closure<void(T)> set_;
};

}  // namespace platform
