#pragma once
#include <string>
#include <vector>

#include "platform/ui/ContentModifier.hpp"

namespace platform {

// A second view behind (background) or in front of (overlay) the content, proposed the content's
// size and aligned on its layout frame.
class DecorationModifier : public PrimitiveView<DecorationModifier> {
public:
    DecorationModifier(AnyView content, AnyView decoration, Alignment alignment, bool behind)
        : content(std::move(content)), decoration(std::move(decoration)), alignment(alignment), behind(behind) {}
    std::string name() const override { return behind ? "Background" : "Overlay"; }
    void children(std::vector<AnyView>& out) const override {
        out.push_back(content);
        out.push_back(decoration);
    }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    void draw(Node& node, DisplayListBuilder& builder) const override;
    bool sameLayout(const DecorationModifier& o) const { return alignment == o.alignment && behind == o.behind; }
    AnyView content;
    AnyView decoration;
    Alignment alignment;
    bool behind;
};

PLATFORM_UI_PRIMITIVE_ELSEWHERE(DecorationModifier);

}  // namespace platform
