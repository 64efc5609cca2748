/*
 * Carries three drawing effects in one modifier, with `kind` choosing between them. None of them
 * counts as a layout change, and only opacity takes part in animation.
 */
#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"

namespace platform {

// Opacity, blend mode and compositing group: the content drawn into a layer of its own.
class LayerModifier : public ContentModifier<LayerModifier> {
public:
    enum class Kind { opacity, blendMode, compositingGroup };
    LayerModifier(AnyView content, Kind kind, double opacity, BlendMode mode)
        : ContentModifier(std::move(content)), kind(kind), opacity(opacity), mode(mode) {}
    std::string name() const override;
    void draw(Node& node, DisplayListBuilder& builder) const override;
    void describe(const Node&, std::string& out) const override;
    // A new kind, opacity or mode still compares as the same layout.
    bool sameLayout(const LayerModifier&) const { return true; }
    void animatableValues(AnimatableData& out) const override {
        if (kind == Kind::opacity) out.push(opacity);
    }
    // Slot 0 is the one animatableValues pushes, which it does only for Kind::opacity.
    void setAnimatableValues(const AnimatableData& v) { opacity = v.at(0); }
    Kind kind;
    double opacity;
    BlendMode mode;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(LayerModifier);

}  // namespace platform
