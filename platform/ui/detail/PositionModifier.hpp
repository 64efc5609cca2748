#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"

namespace platform {

// Takes the whole proposal and centres its content on a point of its own frame.
class PositionModifier : public ContentModifier<PositionModifier> {
public:
    PositionModifier(AnyView content, Point point) : ContentModifier(std::move(content)), point(point) {}
    std::string name() const override { return "Position"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    bool sameLayout(const PositionModifier& o) const { return point == o.point; }
    Point point;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(PositionModifier);

}  // namespace platform
