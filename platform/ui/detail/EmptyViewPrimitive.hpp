#pragma once
#include <string>

#include "platform/ui/Primitives.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a EmptyView: its layout, drawing and place in tree dumps.
class EmptyViewPrimitive final : public PrimitiveOf<EmptyViewPrimitive, EmptyView> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "EmptyView"; }
    bool isTransparent() const override { return true; }
};

}  // namespace platform::ui_detail
