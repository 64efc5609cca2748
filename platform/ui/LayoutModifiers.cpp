/*
 * Measures and places the content of the layout modifiers, in two steps. For measuring, a modifier
 * turns the proposal it gets into one for its content, then turns the content's answer into its
 * own size. For placing, it measures the content again against the frame it was given, and
 * positions the result there. A proposal may lack a width or height, which leaves that dimension
 * to the content or to an ideal value. The content's answer is not cut to the frame, so it may
 * stick out.
 */
#include "platform/ui/LayoutModifiers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/Node.hpp"

namespace platform {

Node& contentNode(Node& node, std::size_t index) { return *node.children().at(index); }

namespace {
std::string number(double v) {
    char text[32];
    // %g drops trailing zeros and keeps six significant digits: 12.0 prints as "12", 0.5 as "0.5".
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}
// An absent length stays absent, and a present one stops at zero: 10 less 16 gives 0.
std::optional<double> shrink(std::optional<double> length, double by) {
    if (!length) return std::nullopt;
    return std::max(0.0, *length - by);
}
}  // namespace

// --- Fixed frame ------------------------------------------------------------------------------------

Size FrameModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    ProposedSize inner{width ? width : proposal.width, height ? height : proposal.height};
    // With both dimensions fixed the content is not measured at all. With only a width of 100,
    // content answering 140x20 makes the frame 100x20.
    Size child = (width && height) ? Size{*width, *height} : contentNode(node).sizeThatFits(inner);
    return {width.value_or(child.width), height.value_or(child.height)};
}

void FrameModifier::place(Node& node, const Rect& frame) const {
    Node& child = contentNode(node);
    Size s = child.sizeThatFits(ProposedSize::of(frame.size));
    node.placeChild(child, Rect(alignment.place(s, frame), s));
}

void FrameModifier::describe(const Node&, std::string& out) const {
    out += " " + (width ? number(*width) : std::string("-")) + "x" + (height ? number(*height) : std::string("-"));
}

// --- Flexible frame ---------------------------------------------------------------------------------

namespace {
// The proposal for one dimension of the content. The minimum is applied last, so it wins over a
// smaller maximum: 60 with a maximum of 50 and a minimum of 80 gives 80. With neither a proposal
// nor an ideal the result stays absent, whatever the limits.
std::optional<double> clampProposal(std::optional<double> proposed, std::optional<double> min, std::optional<double> ideal,
                                    std::optional<double> max) {
    std::optional<double> p = proposed ? proposed : ideal;
    if (!p) return std::nullopt;
    double v = *p;
    if (max) v = std::min(v, *max);
    if (min) v = std::max(v, *min);
    return v;
}

// The frame's own length in one dimension, from the limits, the proposal and the content's answer.
// With both limits the frame follows the proposal between them: limits 50 and 200, proposal 120
// and content 80 give 80 after the minimum step and 120 after the maximum step.
double resolve(std::optional<double> proposed, std::optional<double> min, std::optional<double> ideal,
               std::optional<double> max, double child) {
    if (!min && !max) return (!proposed && ideal) ? *ideal : child;
    // With nothing proposed the content's own length stands in, so an infinite maximum around
    // content of 50 still gives 50.
    double p = proposed ? *proposed : (ideal ? *ideal : child);
    double r = child;
    // A minimum alone lets the frame get smaller than its content, but not below the limit:
    // minimum 100 and content 150 give 120 when 120 is proposed, and 100 when 60 is.
    if (min) r = std::max(*min, std::min(r, p));
    // A maximum alone makes the frame take up the space offered: maximum 200, proposal 300 and
    // content 50 give 200.
    if (max) r = std::min(*max, std::max(r, p));
    return r;
}
}  // namespace

ProposedSize FlexFrameModifier::childProposal(ProposedSize proposal) const {
    return {clampProposal(proposal.width, bounds.minWidth, bounds.idealWidth, bounds.maxWidth),
            clampProposal(proposal.height, bounds.minHeight, bounds.idealHeight, bounds.maxHeight)};
}

Size FlexFrameModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    Size child = contentNode(node).sizeThatFits(childProposal(proposal));
    return {resolve(proposal.width, bounds.minWidth, bounds.idealWidth, bounds.maxWidth, child.width),
            resolve(proposal.height, bounds.minHeight, bounds.idealHeight, bounds.maxHeight, child.height)};
}

void FlexFrameModifier::place(Node& node, const Rect& frame) const {
    Node& child = contentNode(node);
    // The frame goes through the same limits as the first proposal did, so the content is not
    // offered less than the minimum even in a frame that is too small.
    Size s = child.sizeThatFits(childProposal(ProposedSize::of(frame.size)));
    node.placeChild(child, Rect(bounds.alignment.place(s, frame), s));
}

// --- Padding ----------------------------------------------------------------------------------------

Size PaddingModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    // With 16 on both sides, a proposed width of 100 offers the content 68; content answering 40
    // makes the whole 72 wide.
    double h = insets.leading + insets.trailing;
    double v = insets.top + insets.bottom;
    Size child = contentNode(node).sizeThatFits({shrink(proposal.width, h), shrink(proposal.height, v)});
    return {child.width + h, child.height + v};
}

void PaddingModifier::place(Node& node, const Rect& frame) const {
    // A frame smaller than the insets leaves an inner size of zero, not a negative one.
    Rect inner(frame.origin.x + insets.leading, frame.origin.y + insets.top,
               std::max(0.0, frame.size.width - insets.leading - insets.trailing),
               std::max(0.0, frame.size.height - insets.top - insets.bottom));
    Node& child = contentNode(node);
    Size s = child.sizeThatFits(ProposedSize::of(inner.size));
    node.placeChild(child, Rect(Alignment::center().place(s, inner), s));
}

void PaddingModifier::describe(const Node&, std::string& out) const {
    // Equal insets print as one number, others in the order top, leading, bottom, trailing.
    if (insets.top == insets.leading && insets.top == insets.bottom && insets.top == insets.trailing) {
        out += " " + number(insets.top);
    } else {
        out += " " + number(insets.top) + "," + number(insets.leading) + "," + number(insets.bottom) + "," +
               number(insets.trailing);
    }
}

// --- Fixed size -------------------------------------------------------------------------------------

Size FixedSizeModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    return contentNode(node).sizeThatFits(childProposal(proposal));
}

void FixedSizeModifier::place(Node& node, const Rect& frame) const {
    Node& child = contentNode(node);
    // The content gets the size it answers, even one larger than the frame; centring then spreads
    // the excess evenly over both sides.
    Size s = child.sizeThatFits(childProposal(ProposedSize::of(frame.size)));
    node.placeChild(child, Rect(Alignment::center().place(s, frame), s));
}

// --- Aspect ratio -----------------------------------------------------------------------------------

ProposedSize AspectRatioModifier::childProposal(Node& node, ProposedSize proposal) const {
    double r = 1;
    if (ratio) {
        r = *ratio;
    } else {
        // Without a given ratio the content's ideal size sets it: 200x100 gives 2. A height of
        // zero would divide by zero, so it counts as 1.
        Size ideal = contentNode(node).sizeThatFits(ProposedSize::unspecified());
        r = ideal.height > 0 ? ideal.width / ideal.height : 1;
    }
    // Written as a negation so that NaN is caught along with zero and negative ratios; the
    // proposal then passes through unchanged.
    if (!(r > 0) || !std::isfinite(r)) return proposal;
    if (proposal.width && proposal.height) {
        double w = *proposal.width;
        double h = *proposal.height;
        double byHeight = h * r;
        // For 300x100 at ratio 2, the height allows a width of 200. Fitting takes the smaller
        // width and offers 200x100; filling takes the larger and offers 300x150.
        double width = mode == ContentMode::aspectFill ? std::max(w, byHeight) : std::min(w, byHeight);
        // An unlimited proposal has no finite box to fit or fill, so it goes on as it came.
        if (!std::isfinite(width)) return proposal;
        return {width, width / r};
    }
    if (proposal.width) return {*proposal.width, *proposal.width / r};
    if (proposal.height) return {*proposal.height * r, *proposal.height};
    // Nothing was proposed: the ideal width is kept and the height follows from the ratio, even
    // where the ideal height differs.
    Size ideal = contentNode(node).sizeThatFits(ProposedSize::unspecified());
    return {ideal.width, ideal.width / r};
}

Size AspectRatioModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    return contentNode(node).sizeThatFits(childProposal(node, proposal));
}

void AspectRatioModifier::place(Node& node, const Rect& frame) const {
    Node& child = contentNode(node);
    Size s = child.sizeThatFits(childProposal(node, ProposedSize::of(frame.size)));
    node.placeChild(child, Rect(Alignment::center().place(s, frame), s));
}

// --- Position ---------------------------------------------------------------------------------------

Size PositionModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    // Takes all the space offered, whatever the content's size; the content is measured only to
    // fill in a dimension that was not proposed.
    if (proposal.width && proposal.height) return {*proposal.width, *proposal.height};
    Size child = contentNode(node).sizeThatFits(proposal);
    return {proposal.width.value_or(child.width), proposal.height.value_or(child.height)};
}

void PositionModifier::place(Node& node, const Rect& frame) const {
    Node& child = contentNode(node);
    Size s = child.sizeThatFits(ProposedSize::of(frame.size));
    // The point is where the content's centre goes, counted from the frame's top-left: frame x 10,
    // point x 50 and a width of 20 put the left edge at 50.
    node.placeChild(child, Rect(frame.origin.x + point.x - s.width / 2, frame.origin.y + point.y - s.height / 2,
                                s.width, s.height));
}

// --- Safe area --------------------------------------------------------------------------------------

void IgnoresSafeAreaModifier::place(Node& node, const Rect& frame) const {
    EdgeInsets grow;
    EdgeInsets& safe = node.safeAreaInsets;
    // The swap takes the inset off the node as it is added to the growth, so an edge the content
    // now covers is not counted as an inset again. Edges not chosen keep theirs.
    if (contains(edges, Edges::top)) std::swap(grow.top, safe.top);
    if (contains(edges, Edges::leading)) std::swap(grow.leading, safe.leading);
    if (contains(edges, Edges::bottom)) std::swap(grow.bottom, safe.bottom);
    if (contains(edges, Edges::trailing)) std::swap(grow.trailing, safe.trailing);
    // Leading and top move the origin back as well as adding length: y 40 and height 700 with
    // insets of 40 above and 30 below become y 0 and height 770.
    Rect grown(frame.origin.x - grow.leading, frame.origin.y - grow.top, frame.size.width + grow.leading + grow.trailing,
               frame.size.height + grow.top + grow.bottom);
    node.placeFrameOnly(grown);
    Node& child = contentNode(node);
    // Measured against the grown rectangle, so content that fills its proposal reaches under the
    // insets.
    Size s = child.sizeThatFits(ProposedSize::of(grown.size));
    node.placeChild(child, Rect(Alignment::center().place(s, grown), s));
}

PLATFORM_UI_MODIFIER_HERE(FrameModifier);
PLATFORM_UI_MODIFIER_HERE(FlexFrameModifier);
PLATFORM_UI_MODIFIER_HERE(PaddingModifier);
PLATFORM_UI_MODIFIER_HERE(FixedSizeModifier);
PLATFORM_UI_MODIFIER_HERE(AspectRatioModifier);
PLATFORM_UI_MODIFIER_HERE(PositionModifier);
PLATFORM_UI_MODIFIER_HERE(IgnoresSafeAreaModifier);

}  // namespace platform
