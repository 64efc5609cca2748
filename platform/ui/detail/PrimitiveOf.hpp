#pragma once
#include <memory>
#include <typeinfo>

#include "platform/ui/Primitive.hpp"

namespace platform::ui_detail {

// The runtime's class for one of its primitive values: the value itself, with what the runtime asks
// of it. It stands for the value's type in identities and `AnyView::as`, and copies itself for the
// values in between of an animation when it has `setAnimatableValues`.
template <class Self, class Value>
class PrimitiveOf : public Value, public Primitive {
public:
    explicit PrimitiveOf(Value value) : Value(std::move(value)) {}
    const std::type_info& identityType() const { return typeid(Value); }
    std::shared_ptr<const Primitive> withAnimatableValues(const AnimatableData& values) const override {
        return animatedCopy(static_cast<const Self&>(*this), values);
    }
};

}  // namespace platform::ui_detail
