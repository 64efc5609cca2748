// Part of View.hpp, which includes it at its end (hence the guard after the include).
#include "platform/ui/View.hpp"
#ifndef PLATFORM_UI_LAYOUTMODIFIERS_HPP
#define PLATFORM_UI_LAYOUTMODIFIERS_HPP
#include <optional>
#include <string>

namespace platform {

// Bounds of a flexible frame: `.frame(FlexFrame{.minWidth = 300, .minHeight = 50})`.
struct FlexFrame {
    // A bound left out of the initialiser stays empty, which is a different value from 0: the
    // example above sets two bounds and leaves four empty. Designated initialisers must follow
    // declaration order, so reordering these fields breaks callers that name them.
    std::optional<double> minWidth = std::nullopt;
    std::optional<double> idealWidth = std::nullopt;
    std::optional<double> maxWidth = std::nullopt;
    std::optional<double> minHeight = std::nullopt;
    std::optional<double> idealHeight = std::nullopt;
    std::optional<double> maxHeight = std::nullopt;
    Alignment alignment = Alignment::center();
    // FlexFrameModifier::sameLayout rests on this. Being defaulted, it covers a field added later
    // without further work, and an empty bound equals only another empty one.
    bool operator==(const FlexFrame&) const = default;
};

// A base for modifiers with one content view.
template <class Self>
class ContentModifier : public PrimitiveView<Self> {
public:
    // Takes the view by value and moves it into the field, so a caller that is done with its view
    // can hand it over without a copy.
    explicit ContentModifier(AnyView content) : content(std::move(content)) {}
    // Appends to the list without clearing it, so whatever the caller already gathered stays in
    // front. The content goes in as a copy because the method is const and the modifier keeps its
    // own.
    void children(std::vector<AnyView>& out) const override { out.push_back(content); }
    AnyView content;
};

// A modifier of the runtime whose erased storage and bases are compiled once, in the runtime's library
// (see PLATFORM_UI_PRIMITIVE_ELSEWHERE).
#define PLATFORM_UI_MODIFIER_ELSEWHERE(Type) \
    PLATFORM_UI_PRIMITIVE_ELSEWHERE(Type);   \
    extern template class ContentModifier<Type>
// The other half of the pair: the macro above suppresses implicit instantiation wherever the
// header is included, and this one emits the code. Use it once per type, in a single source file;
// with no such line, uses of the members that are not inlined fail to link. The last semicolon is
// left to the place of use.
#define PLATFORM_UI_MODIFIER_HERE(Type) \
    PLATFORM_UI_PRIMITIVE_HERE(Type);   \
    template class ContentModifier<Type>

// The content's single laid-out node, or the content node itself (laid out as an overlay).
Node& contentNode(Node& node, std::size_t index = 0);

// A frame whose width and height are set independently. Either may be empty, as in a width of 100
// with no height, and code that reads them has to check before taking the value.
class FrameModifier : public ContentModifier<FrameModifier> {
public:
    FrameModifier(AnyView content, std::optional<double> width, std::optional<double> height, Alignment alignment)
        : ContentModifier(std::move(content)), width(width), height(height), alignment(alignment) {}
    std::string name() const override { return "Frame"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    void describe(const Node&, std::string& out) const override;
    // Compares the modifier's own settings only. The content is left out, so two frames of 100 by
    // 50 with equal alignment count as the same layout even around different views. A new field
    // that affects layout has to be added here too.
    bool sameLayout(const FrameModifier& o) const { return width == o.width && height == o.height && alignment == o.alignment; }
    std::optional<double> width;
    std::optional<double> height;
    Alignment alignment;
};

class FlexFrameModifier : public ContentModifier<FlexFrameModifier> {
public:
    // The bounds are stored as given: a minimum above its maximum is neither rejected nor
    // reordered at this point.
    FlexFrameModifier(AnyView content, FlexFrame bounds) : ContentModifier(std::move(content)), bounds(bounds) {}
    std::string name() const override { return "FlexFrame"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    bool sameLayout(const FlexFrameModifier& o) const { return bounds == o.bounds; }
    FlexFrame bounds;

private:
    // Needs only the proposal as an argument, since the limits it works with are in bounds.
    ProposedSize childProposal(ProposedSize proposal) const;
};

class PaddingModifier : public ContentModifier<PaddingModifier> {
public:
    PaddingModifier(AnyView content, EdgeInsets insets) : ContentModifier(std::move(content)), insets(insets) {}
    std::string name() const override { return "Padding"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    void describe(const Node&, std::string& out) const override;
    // The insets are the only setting here, so equal insets mean an equal layout whatever the
    // content is.
    bool sameLayout(const PaddingModifier& o) const { return insets == o.insets; }
    EdgeInsets insets;
};

// Withholds the proposed size from its content along the chosen axes. With both flags false the
// proposal goes through unchanged.
class FixedSizeModifier : public ContentModifier<FixedSizeModifier> {
public:
    FixedSizeModifier(AnyView content, bool horizontal, bool vertical)
        : ContentModifier(std::move(content)), horizontal(horizontal), vertical(vertical) {}
    std::string name() const override { return "FixedSize"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    bool sameLayout(const FixedSizeModifier& o) const { return horizontal == o.horizontal && vertical == o.vertical; }
    bool horizontal;
    bool vertical;

private:
    ProposedSize childProposal(ProposedSize proposal) const {
        // An empty dimension stands for no proposal. With horizontal true and vertical false, a
        // proposal of 200 by 80 becomes an empty width and a height of 80.
        return {horizontal ? std::nullopt : proposal.width, vertical ? std::nullopt : proposal.height};
    }
};

class AspectRatioModifier : public ContentModifier<AspectRatioModifier> {
public:
    AspectRatioModifier(AnyView content, std::optional<double> ratio, ContentMode mode)
        : ContentModifier(std::move(content)), ratio(ratio), mode(mode) {}
    std::string name() const override { return "AspectRatio"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    bool sameLayout(const AspectRatioModifier& o) const { return ratio == o.ratio && mode == o.mode; }
    // May be empty: scaledToFit and scaledToFill both pass no ratio and choose only the mode.
    std::optional<double> ratio;
    ContentMode mode;

private:
    // Takes the node as well as the proposal, unlike the same method of FixedSizeModifier, which
    // works from its flags alone.
    ProposedSize childProposal(Node& node, ProposedSize proposal) const;
};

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

// Reports its content's size, then grows into the unsafe areas at the chosen edges that it touches.
class IgnoresSafeAreaModifier : public ContentModifier<IgnoresSafeAreaModifier> {
public:
    IgnoresSafeAreaModifier(AnyView content, Edges edges) : ContentModifier(std::move(content)), edges(edges) {}
    std::string name() const override { return "IgnoresSafeArea"; }
    // The only layout step overridden here; measuring is inherited, so growing into the unsafe
    // areas does not change the size reported to the parent.
    void place(Node& node, const Rect& frame) const override;
    bool sameLayout(const IgnoresSafeAreaModifier& o) const { return edges == o.edges; }
    Edges edges;
};

// A modifier added to this header needs its own line here and a matching PLATFORM_UI_MODIFIER_HERE
// in one source file. These lines come after the class definitions because the instantiated
// members work on the complete types.
PLATFORM_UI_MODIFIER_ELSEWHERE(FrameModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(FlexFrameModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(PaddingModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(FixedSizeModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(AspectRatioModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(PositionModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(IgnoresSafeAreaModifier);

}  // namespace platform
#endif  // PLATFORM_UI_LAYOUTMODIFIERS_HPP
