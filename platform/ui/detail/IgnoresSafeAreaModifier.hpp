#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"

namespace platform {

// Reports its content's size, then grows into the unsafe areas at the chosen edges that it touches.
class IgnoresSafeAreaModifier : public ContentModifier<IgnoresSafeAreaModifier> {
public:
    IgnoresSafeAreaModifier(AnyView content, Edges edges) : ContentModifier(std::move(content)), edges(edges) {}
    std::string name() const override { return "IgnoresSafeArea"; }
    void place(Node& node, const Rect& frame) const override;
    bool sameLayout(const IgnoresSafeAreaModifier& o) const { return edges == o.edges; }
    Edges edges;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(IgnoresSafeAreaModifier);

}  // namespace platform
