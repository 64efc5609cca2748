/*
 * Records view modifiers into a display list, mostly by drawing the children between a push and
 * its pop, so each push here must be closed in the same `draw`. Drawing reads the nodes' frames,
 * so layout has to come first. The decoration and mask modifiers also lay out two children: index
 * 0 is the content, which alone decides the size, and index 1 is the decoration or mask fitted to
 * it.
 */
#include "platform/ui/DrawingModifiers.hpp"

#include <cmath>
#include <cstdio>

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

namespace {
// `%g` keeps six significant digits and drops trailing zeros, so 12.0 prints as 12; 32 characters
// are ample for that.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Joins layout frames only, so callers add a margin for drawing that goes past them.
Rect subtreeFrames(const Node& node) {
    Rect r = node.frame();
    for (const auto& child : node.children()) r = r.unionWith(subtreeFrames(*child));
    return r;
}
}  // namespace

void OffsetModifier::draw(Node& node, DisplayListBuilder& builder) const {
    builder.pushTransform(AffineTransform::translation(offset.width, offset.height));
    builder.recordChildren(node);
    builder.pop();
}

void OffsetModifier::describe(const Node&, std::string& out) const {
    out += " " + number(offset.width) + "," + number(offset.height);
}

void TransformModifier::draw(Node& node, DisplayListBuilder& builder) const {
    Point a = node.frame().point(anchor);
    // Into the anchor's space, scale and turn there, and back.
    AffineTransform t = AffineTransform::translation(-a.x, -a.y)
                            .concatenating(AffineTransform::scale(scaleX, scaleY))
                            .concatenating(AffineTransform::rotation(rotation))
                            .concatenating(AffineTransform::translation(a.x, a.y));
    builder.pushTransform(t);
    builder.recordChildren(node);
    builder.pop();
}

void TransformModifier::describe(const Node&, std::string& out) const {
    if (rotation != Angle::zero()) out += " " + number(rotation.degrees()) + "deg";
    if (scaleX != 1 || scaleY != 1) out += " x" + number(scaleX) + (scaleX == scaleY ? "" : "," + number(scaleY));
}

ProjectiveTransform Rotation3DModifier::projection(const Rect& frame) const {
    // A 200 by 100 frame with perspective 0.5 puts the eye at 200 / 0.5 = 400. Zero or less gives
    // an infinite distance, which also avoids dividing by zero.
    double eyeDistance = perspective > 0 ? std::max(frame.width(), frame.height()) / perspective : INFINITY;
    return ProjectiveTransform::rotation3D(angle, axis, frame.point(anchor), anchorZ, eyeDistance);
}

void Rotation3DModifier::draw(Node& node, DisplayListBuilder& builder) const {
    // Strokes and antialiasing reach a little past the frames; the picture is cut at its bounds.
    constexpr double kMargin = 8;
    builder.pushProjection(projection(node.frame()), subtreeFrames(node).insetBy(-kMargin, -kMargin),
                           node.frame().point(anchor));
    builder.recordChildren(node);
    builder.pop();
}

void Rotation3DModifier::describe(const Node&, std::string& out) const {
    out += " " + number(angle.degrees()) + "deg about " + number(axis.x) + "," + number(axis.y) + "," + number(axis.z);
}

std::string LayerModifier::name() const {
    switch (kind) {
        case Kind::opacity: return "Opacity";
        case Kind::blendMode: return "BlendMode";
        case Kind::compositingGroup: return "CompositingGroup";
    }
    return "Layer";
}

void LayerModifier::draw(Node& node, DisplayListBuilder& builder) const {
    // An opaque opacity needs no layer of its own: the drawing is the same without it.
    if (kind == Kind::opacity && opacity >= 1) {
        builder.recordChildren(node);
        return;
    }
    builder.pushLayer(opacity, mode);
    builder.recordChildren(node);
    builder.pop();
}

void LayerModifier::describe(const Node&, std::string& out) const {
    if (kind == Kind::opacity) out += " " + number(opacity);
}

Size DecorationModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    return contentNode(node, 0).sizeThatFits(proposal);
}

void DecorationModifier::place(Node& node, const Rect& frame) const {
    Node& main = contentNode(node, 0);
    // Content that does not take the whole frame is centred: 60 by 20 in a 100 by 50 frame starts
    // 20 across and 15 down.
    Size s = main.sizeThatFits(ProposedSize::of(frame.size));
    Rect mainFrame(Alignment::center().place(s, frame), s);
    node.placeChild(main, mainFrame);
    Node& decoration = contentNode(node, 1);
    // Proposed the content's chosen size, not the full frame. The decoration may answer with
    // another size and is then aligned on the content's frame.
    Size d = decoration.sizeThatFits(ProposedSize::of(s));
    node.placeChild(decoration, Rect(alignment.place(d, mainFrame), d));
}

void DecorationModifier::draw(Node& node, DisplayListBuilder& builder) const {
    // What is recorded later is drawn on top.
    if (behind) {
        builder.record(contentNode(node, 1));
        builder.record(contentNode(node, 0));
    } else {
        builder.record(contentNode(node, 0));
        builder.record(contentNode(node, 1));
    }
}

void ClipModifier::draw(Node& node, DisplayListBuilder& builder) const {
    const Rect& f = node.frame();
    // The shape builds its path in a rectangle at 0,0, and the translation then moves it to the
    // node's frame.
    Path path = shape.path(Rect(0, 0, f.size.width, f.size.height)).transformed(AffineTransform::translation(f.origin.x, f.origin.y));
    builder.pushClip(path);
    builder.recordChildren(node);
    builder.pop();
}

Size MaskModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    return contentNode(node, 0).sizeThatFits(proposal);
}

void MaskModifier::place(Node& node, const Rect& frame) const {
    Node& main = contentNode(node, 0);
    Size s = main.sizeThatFits(ProposedSize::of(frame.size));
    Rect mainFrame(Alignment::center().place(s, frame), s);
    node.placeChild(main, mainFrame);
    Node& mask = contentNode(node, 1);
    Size m = mask.sizeThatFits(ProposedSize::of(s));
    node.placeChild(mask, Rect(Alignment::center().place(m, mainFrame), m));
}

void MaskModifier::draw(Node& node, DisplayListBuilder& builder) const {
    builder.pushMask();
    builder.record(contentNode(node, 0));
    // The marker splits the group: what is recorded before it is content, what comes after it is
    // the mask, so this order must stay.
    builder.beginMaskContent();
    builder.record(contentNode(node, 1));
    builder.pop();
}

void ShadowModifier::draw(Node& node, DisplayListBuilder& builder) const {
    // The blur runs over the layer's whole surface: bound it to the content and its shadow, with a
    // margin for strokes that reach past their frames.
    double margin = 2 * radius + std::max(std::abs(offset.width), std::abs(offset.height)) + 8;
    Rect bounds = subtreeFrames(node).insetBy(-margin, -margin);
    builder.pushClip(Path::rect(bounds));
    builder.pushShadow(color, radius, offset);
    builder.recordChildren(node);
    // Closes the shadow first, then the clip around it.
    builder.pop();
    builder.pop();
}

PLATFORM_UI_MODIFIER_HERE(OffsetModifier);
PLATFORM_UI_MODIFIER_HERE(TransformModifier);
PLATFORM_UI_MODIFIER_HERE(Rotation3DModifier);
PLATFORM_UI_MODIFIER_HERE(LayerModifier);
PLATFORM_UI_MODIFIER_HERE(ClipModifier);
PLATFORM_UI_MODIFIER_HERE(ShadowModifier);
PLATFORM_UI_PRIMITIVE_HERE(DecorationModifier);
PLATFORM_UI_PRIMITIVE_HERE(MaskModifier);

}  // namespace platform
