#pragma once
#include <string>
#include <vector>

#include "platform/ui/Primitives.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a IdentifiedView: its layout, drawing and place in tree dumps.
class IdentifiedViewPrimitive final : public PrimitiveOf<IdentifiedViewPrimitive, IdentifiedView> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "Id"; }
    bool isTransparent() const override { return true; }
    void children(std::vector<AnyView>& out) const override { out.push_back(content); }
    void describe(const Node&, std::string& out) const override { out += " " + label; }
};

}  // namespace platform::ui_detail
