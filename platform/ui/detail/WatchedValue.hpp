#pragma once
#include <utility>

namespace platform {

namespace ui_detail {
// The value an animation watches, compared with ==.
struct WatchedValue {
    virtual ~WatchedValue() = default;
    virtual bool equals(const WatchedValue& other) const = 0;
};
template <class V>
struct WatchedValueOf final : WatchedValue {
    explicit WatchedValueOf(V v) : value(std::move(v)) {}
    bool equals(const WatchedValue& other) const override {
        const auto* o = dynamic_cast<const WatchedValueOf*>(&other);
        return o && o->value == value;
    }
    V value;
};
}  // namespace ui_detail

}  // namespace platform
