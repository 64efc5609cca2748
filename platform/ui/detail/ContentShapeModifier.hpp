#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/Shapes.hpp"

namespace platform {

// The shape, in the view's frame, where touches hit the view: its empty parts included, nothing
// drawn outside it.
class ContentShapeModifier : public ContentModifier<ContentShapeModifier> {
public:
    ContentShapeModifier(AnyView content, AnyShape shape) : ContentModifier(std::move(content)), shape(std::move(shape)) {}
    std::string name() const override { return "ContentShape"; }
    bool hitsContent(const Node& node, Point point) const override { return contains(node, point); }
    bool sameLayout(const ContentShapeModifier&) const { return true; }
    // `point` in the node's layout space.
    bool contains(const Node& node, Point point) const;
    AnyShape shape;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(ContentShapeModifier);

}  // namespace platform
