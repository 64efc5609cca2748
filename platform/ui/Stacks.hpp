#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.hpp"

namespace platform {

// Children side by side along an axis. Space is shared by flexibility: the least flexible child is
// asked first for its size in an equal share of what is left; spacers get what nobody took.
class StackLayout {
public:
    StackLayout(Axis axis, double crossAlignment, double spacing) : axis_(axis), cross_(crossAlignment), spacing_(spacing) {}
    Size sizeThatFits(Node& node, ProposedSize proposal) const;
    void place(Node& node, const Rect& frame) const;

private:
    std::vector<Size> childSizes(Node& node, ProposedSize proposal) const;
    Axis axis_;
    double cross_;
    double spacing_;
};

class HStack : public PrimitiveView<HStack> {
public:
    HStack(std::vector<AnyView> content) : content(std::move(content)) {}
    HStack(VerticalAlignment alignment, std::vector<AnyView> content)
        : alignment(alignment), content(std::move(content)) {}
    HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<AnyView> content)
        : alignment(alignment), spacing(spacing), content(std::move(content)) {}
    HStack(std::optional<double> spacing, std::vector<AnyView> content) : spacing(spacing), content(std::move(content)) {}

    std::string name() const override { return "HStack"; }
    void children(std::vector<AnyView>& out) const override { out.insert(out.end(), content.begin(), content.end()); }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override { return layout().sizeThatFits(node, proposal); }
    void place(Node& node, const Rect& frame) const override { layout().place(node, frame); }

    VerticalAlignment alignment = VerticalAlignment::center;
    std::optional<double> spacing;
    std::vector<AnyView> content;

private:
    StackLayout layout() const {
        return StackLayout(Axis::horizontal, alignmentFraction(alignment), spacing.value_or(kDefaultSpacing));
    }
};

class VStack : public PrimitiveView<VStack> {
public:
    VStack(std::vector<AnyView> content) : content(std::move(content)) {}
    VStack(HorizontalAlignment alignment, std::vector<AnyView> content)
        : alignment(alignment), content(std::move(content)) {}
    VStack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<AnyView> content)
        : alignment(alignment), spacing(spacing), content(std::move(content)) {}
    VStack(std::optional<double> spacing, std::vector<AnyView> content) : spacing(spacing), content(std::move(content)) {}

    std::string name() const override { return "VStack"; }
    void children(std::vector<AnyView>& out) const override { out.insert(out.end(), content.begin(), content.end()); }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override { return layout().sizeThatFits(node, proposal); }
    void place(Node& node, const Rect& frame) const override { layout().place(node, frame); }

    HorizontalAlignment alignment = HorizontalAlignment::center;
    std::optional<double> spacing;
    std::vector<AnyView> content;

private:
    StackLayout layout() const {
        return StackLayout(Axis::vertical, alignmentFraction(alignment), spacing.value_or(kDefaultSpacing));
    }
};

// Children on top of each other, back to front, aligned; as large as the largest.
class ZStack : public PrimitiveView<ZStack> {
public:
    ZStack(std::vector<AnyView> content) : content(std::move(content)) {}
    ZStack(Alignment alignment, std::vector<AnyView> content) : alignment(alignment), content(std::move(content)) {}

    std::string name() const override { return "ZStack"; }
    void children(std::vector<AnyView>& out) const override { out.insert(out.end(), content.begin(), content.end()); }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;

    Alignment alignment = Alignment::center();
    std::vector<AnyView> content;
};

PLATFORM_UI_PRIMITIVE_ELSEWHERE(HStack);
PLATFORM_UI_PRIMITIVE_ELSEWHERE(VStack);
PLATFORM_UI_PRIMITIVE_ELSEWHERE(ZStack);

}  // namespace platform
