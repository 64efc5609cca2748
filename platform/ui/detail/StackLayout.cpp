/*
 * Lays children out in a line along one axis. Both sizing and placing go through childSizes, which
 * shares the proposed length between the children; sizing then adds up the results, and placing
 * walks a cursor along them. Children are measured several times in one pass, so their
 * sizeThatFits should give the same answer for the same proposal.
 */
#include "platform/ui/detail/StackLayout.hpp"

#include <algorithm>
#include <limits>
#include <numeric>

#include "platform/ui/Node.hpp"
#include "platform/ui/Primitives.hpp"

namespace platform::ui_detail {

namespace {
double along(Size s, Axis axis) { return axis == Axis::horizontal ? s.width : s.height; }
double across(Size s, Axis axis) { return axis == Axis::horizontal ? s.height : s.width; }
ProposedSize make(Axis axis, std::optional<double> alongLength, std::optional<double> crossLength) {
    return axis == Axis::horizontal ? ProposedSize{alongLength, crossLength} : ProposedSize{crossLength, alongLength};
}
bool isSpacer(const Node& node) { return node.view().type() == typeid(Spacer); }
}  // namespace

std::vector<Size> StackLayout::childSizes(Node& node, ProposedSize proposal) const {
    const auto& kids = node.layoutChildren();
    std::vector<Size> sizes(kids.size());
    // This must come before any measuring, since a spacer reads stackAxis to choose the direction
    // it fills.
    for (Node* kid : kids) kid->stackAxis = axis_;
    std::optional<double> alongProposal = axis_ == Axis::horizontal ? proposal.width : proposal.height;
    std::optional<double> crossProposal = axis_ == Axis::horizontal ? proposal.height : proposal.width;
    // Without a finite length there is nothing to divide, so each child gets the same proposal.
    if (!alongProposal || std::isinf(*alongProposal)) {
        for (std::size_t i = 0; i < kids.size(); ++i) sizes[i] = kids[i]->sizeThatFits(make(axis_, alongProposal, crossProposal));
        return sizes;
    }
    // The empty case is split off because size() - 1 is unsigned and would wrap round.
    double spacing = kids.empty() ? 0 : spacing_ * static_cast<double>(kids.size() - 1);
    double remaining = *alongProposal - spacing;

    // Spacers first give up their minimum; the rest share by flexibility, least flexible first.
    std::vector<std::size_t> flexible;
    std::vector<std::size_t> spacers;
    std::vector<double> flexibility(kids.size());
    for (std::size_t i = 0; i < kids.size(); ++i) {
        if (isSpacer(*kids[i])) {
            spacers.push_back(i);
            remaining -= along(kids[i]->sizeThatFits(make(axis_, 0.0, crossProposal)), axis_);
            continue;
        }
        double min = along(kids[i]->sizeThatFits(make(axis_, 0.0, crossProposal)), axis_);
        double max = along(kids[i]->sizeThatFits(make(axis_, std::numeric_limits<double>::infinity(), crossProposal)), axis_);
        // A child of fixed length scores 0, and one that takes whatever it is offered scores
        // infinity and so sorts last.
        flexibility[i] = max - min;
        flexible.push_back(i);
    }
    // The stable sort keeps equally flexible children in their original order.
    std::stable_sort(flexible.begin(), flexible.end(),
                     [&](std::size_t a, std::size_t b) { return flexibility[a] < flexibility[b]; });
    std::size_t left = flexible.size();
    for (std::size_t i : flexible) {
        // With 300 left for three children, the first is offered 100; if it takes 40, the other
        // two are offered 130 each.
        double share = std::max(0.0, remaining / static_cast<double>(left));
        sizes[i] = kids[i]->sizeThatFits(make(axis_, share, crossProposal));
        remaining -= along(sizes[i], axis_);
        --left;
    }
    // What is left goes to the spacers in equal parts, on top of their minimum.
    left = spacers.size();
    for (std::size_t i : spacers) {
        double min = along(kids[i]->sizeThatFits(make(axis_, 0.0, crossProposal)), axis_);
        // With no spacing, a length of 200, a child of 50 and two spacers of minimum 8, 134 is
        // left, so each spacer gets 8 + 67 = 75.
        double share = std::max(0.0, remaining / static_cast<double>(left));
        sizes[i] = kids[i]->sizeThatFits(make(axis_, min + share, crossProposal));
        // The minimum was already taken off in the first loop, so only the excess counts here.
        remaining -= along(sizes[i], axis_) - min;
        --left;
    }
    return sizes;
}

Size StackLayout::sizeThatFits(Node& node, ProposedSize proposal) const {
    auto sizes = childSizes(node, proposal);
    // Returning early also keeps size() - 1 below from wrapping.
    if (sizes.empty()) return {};
    double total = spacing_ * static_cast<double>(sizes.size() - 1);
    double cross = 0;
    for (const auto& s : sizes) {
        total += along(s, axis_);
        cross = std::max(cross, across(s, axis_));
    }
    return axis_ == Axis::horizontal ? Size{total, cross} : Size{cross, total};
}

void StackLayout::place(Node& node, const Rect& frame) const {
    // Sizes are worked out afresh for the final frame, which may differ from the proposal sized
    // earlier.
    auto sizes = childSizes(node, ProposedSize::of(frame.size));
    const auto& kids = node.layoutChildren();
    double cursor = axis_ == Axis::horizontal ? frame.minX() : frame.minY();
    double crossStart = axis_ == Axis::horizontal ? frame.minY() : frame.minX();
    double crossLength = across(frame.size, axis_);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // `cross_` is the fraction of spare room put before the child: 0.5 with a child of 40 in
        // 100 gives 30.
        double offset = crossStart + (crossLength - across(sizes[i], axis_)) * cross_;
        Rect r = axis_ == Axis::horizontal ? Rect(cursor, offset, sizes[i].width, sizes[i].height)
                                           : Rect(offset, cursor, sizes[i].width, sizes[i].height);
        node.placeChild(*kids[i], r);
        cursor += along(sizes[i], axis_) + spacing_;
    }
}

}  // namespace platform::ui_detail
