#pragma once
#include <typeinfo>

#include "platform/foundation/Export.hpp"
#include "platform/functional/Closure.hpp"

namespace platform {

namespace ui_detail {
// The value an onChange watches and its action, of one value type behind a common face, so that the
// modifier itself is compiled once.
class OVRIX_API ChangeHandler {
public:
    virtual ~ChangeHandler() = default;
    // The type that stands for the modifier's in its identity: a new value type makes a new view.
    virtual const std::type_info& identityType() const = 0;
    // True when the value differs (==) from `previous`'s (of the same type) and there is an action.
    virtual bool changedFrom(const ChangeHandler& previous) const = 0;
    // The action with the value.
    virtual void run() const = 0;
};

template <class Value>
class ChangeHandlerOf final : public ChangeHandler {
public:
    ChangeHandlerOf(const Value& current, Closure<void(const Value&)> onChange)
        : value(current), action(std::move(onChange)) {}
    const std::type_info& identityType() const override { return typeid(ChangeHandlerOf); }
    bool changedFrom(const ChangeHandler& previous) const override {
        return action && !(static_cast<const ChangeHandlerOf&>(previous).value == value);
    }
    void run() const override { action(value); }
    Value value;
    Closure<void(const Value&)> action;
};
}  // namespace ui_detail

}  // namespace platform
