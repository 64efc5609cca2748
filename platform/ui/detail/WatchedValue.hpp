/*
 * Hides the type of a value behind a virtual equality, so that values of different types can be
 * compared through one base.
 */
#pragma once
#include <utility>

#include "platform/foundation/Export.hpp"

namespace platform {

namespace ui_detail {
// The value an animation watches, compared with ==.
struct OVRIX_API WatchedValue {
    virtual ~WatchedValue() = default;
    virtual bool equals(const WatchedValue& other) const = 0;
};
template <class V>
struct WatchedValueOf final : WatchedValue {
    explicit WatchedValueOf(V v) : value(std::move(v)) {}
    bool equals(const WatchedValue& other) const override {
        // A value of another type makes the cast null and compares unequal: int 1 differs from
        // double 1.0.
        const auto* o = dynamic_cast<const WatchedValueOf*>(&other);
        return o && o->value == value;
    }
    V value;
};
}  // namespace ui_detail

}  // namespace platform
