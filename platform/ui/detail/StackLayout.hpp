#pragma once
#include <vector>

#include "platform/graphics/Geometry.hpp"
#include "platform/ui/AnyView.hpp"

namespace platform {
class Node;
}  // namespace platform

namespace platform::ui_detail {

// Children side by side along an axis. Space is shared by flexibility: the least flexible child is
// asked first for its size in an equal share of what is left; spacers get what nobody took.
class StackLayout {
public:
    StackLayout(Axis axis, double crossAlignment, double spacing) : axis_(axis), cross_(crossAlignment), spacing_(spacing) {}
    Size sizeThatFits(Node& node, ProposedSize proposal) const;
    void place(Node& node, const Rect& frame) const;

private:
    std::vector<Size> childSizes(Node& node, ProposedSize proposal) const;
    Axis axis_;
    double cross_;
    double spacing_;
};

}  // namespace platform::ui_detail
