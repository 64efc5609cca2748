/*
 * A frame with a fixed size on one or both axes; its content is measured against that size and may
 * still choose another, in which case the alignment decides where it sits.
 */
#pragma once
#include <optional>
#include <string>

#include "platform/ui/ContentModifier.hpp"

namespace platform {

class FrameModifier : public ContentModifier<FrameModifier> {
public:
    FrameModifier(AnyView content, std::optional<double> width, std::optional<double> height, Alignment alignment)
        : ContentModifier(std::move(content)), width(width), height(height), alignment(alignment) {}
    std::string name() const override { return "Frame"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    void describe(const Node&, std::string& out) const override;
    bool sameLayout(const FrameModifier& o) const { return width == o.width && height == o.height && alignment == o.alignment; }
    // nullopt leaves this axis to the content, as it does for height.
    std::optional<double> width;
    std::optional<double> height;
    Alignment alignment;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(FrameModifier);

}  // namespace platform
