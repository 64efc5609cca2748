/*
 * Decides whether a point of the root's drawing space lands on what a node draws. The point is
 * mapped back through the node's recorded transform and tested against its content, then the walk
 * goes up the ancestors, where a clip, content shape or mask can still rule it out. Each step maps
 * the root point afresh, since every node has its own transform.
 */
#include "platform/ui/HitTesting.hpp"

#include "platform/ui/Node.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/detail/ClipModifier.hpp"
#include "platform/ui/detail/ContentShapeModifier.hpp"
#include "platform/ui/detail/MaskModifier.hpp"

namespace platform {

bool toLayoutSpace(const Node& node, Point point, Point& out) {
    auto inverse = node.drawTransform.inverted();
    // A transform without an inverse, such as a scale to 0, makes the node unhittable and leaves
    // out untouched.
    if (!inverse) return false;
    out = point.applying(*inverse);
    return true;
}

// Ignores allowsHitTesting, so a mask's shape still counts where hit testing is off.
bool subtreeDrawsAt(const Node& node, Point point) {
    Point local;
    if (const auto* p = node.primitive(); p && toLayoutSpace(node, point, local) && p->hitsContent(node, local)) return true;
    for (const auto& child : node.children()) {
        if (subtreeDrawsAt(*child, point)) return true;
    }
    return false;
}

namespace {
// `local` in the node's layout space; the shape laid over the node's frame.
bool shapeContains(const AnyShape& shape, const Node& node, Point local) {
    const Rect& f = node.frame();
    // The path is built at the origin, so the point is shifted to match: with a frame at (10, 20),
    // local (15, 25) is tested as (5, 5).
    return shape.path(Rect(0, 0, f.size.width, f.size.height)).contains({local.x - f.origin.x, local.y - f.origin.y});
}

// Clips, masks and content shapes of the ancestors: what they cut away (or leave out) is not hit.
bool insideClipsAndMasks(const Node& node, Point point) {
    const Node* below = &node;
    for (const Node* above = node.parent(); above; below = above, above = above->parent()) {
        const auto* clip = above->view().as<ClipModifier>();
        const auto* hitShape = above->view().as<ContentShapeModifier>();
        if (clip || hitShape) {
            Point local;
            if (!toLayoutSpace(*above, point, local) || !shapeContains(clip ? clip->shape : hitShape->shape, *above, local)) {
                return false;
            }
        } else if (above->view().as<MaskModifier>()) {
            const auto& kids = above->children();
            // Child 0 is the masked content and child 1 the mask; a walk that came up through the
            // mask itself is not tested against it.
            if (kids.size() == 2 && below == kids[0].get() && !subtreeDrawsAt(*kids[1], point)) return false;
        }
    }
    return true;
}
}  // namespace

bool ContentShapeModifier::contains(const Node& node, Point point) const { return shapeContains(shape, node, point); }

bool drawnContentHits(const Node& node, Point point) {
    const auto* p = node.primitive();
    if (!p || !node.environment().allowsHitTesting()) return false;
    Point local;
    if (!toLayoutSpace(node, point, local) || !p->hitsContent(node, local)) return false;
    return insideClipsAndMasks(node, point);
}

}  // namespace platform
