#pragma once
#include <string>
#include <vector>

#include "platform/ui/Primitives.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a BranchView: its layout, drawing and place in tree dumps.
class BranchViewPrimitive final : public PrimitiveOf<BranchViewPrimitive, BranchView> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "Branch" + std::to_string(branch); }
    bool isTransparent() const override { return true; }
    void children(std::vector<AnyView>& out) const override { out.push_back(content); }
};

}  // namespace platform::ui_detail
