#pragma once
#include <string>
#include <vector>

#include "platform/ui/Primitives.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a Group: its layout, drawing and place in tree dumps.
class GroupPrimitive final : public PrimitiveOf<GroupPrimitive, Group> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "Group"; }
    bool isTransparent() const override { return true; }
    void children(std::vector<AnyView>& out) const override { out.insert(out.end(), content.begin(), content.end()); }
};

}  // namespace platform::ui_detail
