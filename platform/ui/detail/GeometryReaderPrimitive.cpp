#include "platform/ui/detail/GeometryReaderPrimitive.hpp"

#include <algorithm>

#include "platform/ui/Node.hpp"
#include "platform/ui/ViewGraph.hpp"

namespace platform {

namespace {
struct ReaderState {
    std::optional<GeometryProxy> proxy;
};

GeometryProxy proxyFor(Node& node, const Rect& frame) {
    const auto& graph = node.graph();
    Size screen = graph.size();
    EdgeInsets unsafe = graph.safeArea();
    EdgeInsets inside{std::clamp(unsafe.top - frame.minY(), 0.0, frame.height()),
                      std::clamp(unsafe.leading - frame.minX(), 0.0, frame.width()),
                      std::clamp(frame.maxY() - (screen.height - unsafe.bottom), 0.0, frame.height()),
                      std::clamp(frame.maxX() - (screen.width - unsafe.trailing), 0.0, frame.width())};
    // A reader that keeps to the safe area still sees the unsafe strip beyond an edge it stands on.
    const EdgeInsets& beyond = node.safeAreaInsets;
    inside.top = std::max(inside.top, beyond.top);
    inside.leading = std::max(inside.leading, beyond.leading);
    inside.bottom = std::max(inside.bottom, beyond.bottom);
    inside.trailing = std::max(inside.trailing, beyond.trailing);
    return {frame.size, inside, frame};
}
}  // namespace

namespace ui_detail {

void GeometryReaderPrimitive::childrenFor(Node& node, std::vector<AnyView>& out) const {
    // Before the first layout the content is built for a zero size; placing builds it again.
    const auto& state = node.primitiveState<ReaderState>();
    out.push_back(content(state.proxy.value_or(GeometryProxy{})));
}

Size GeometryReaderPrimitive::sizeThatFits(Node&, ProposedSize proposal) const { return proposal.replacingUnspecified(); }

void GeometryReaderPrimitive::place(Node& node, const Rect& frame) const {
    auto& state = node.primitiveState<ReaderState>();
    GeometryProxy proxy = proxyFor(node, frame);
    if (state.proxy != proxy) {
        const bool first = !state.proxy;
        state.proxy = proxy;
        auto build = [&] { node.reconcileChildren({content(proxy)}, node.environment()); };
        // The content was first built for a zero size: its first real layout is where it starts,
        // not a change to animate (only the reader's own transition, if any, animates).
        if (first) {
            node.graph().animations().withoutAnimation(build);
        } else {
            build();
        }
    }
    for (Node* child : node.layoutChildren()) {
        Size s = child->sizeThatFits(ProposedSize::of(frame.size));
        node.placeChild(*child, Rect(frame.origin, s));
    }
}

}  // namespace ui_detail

PLATFORM_UI_VALUE_HERE(GeometryReader, ui_detail::GeometryReaderPrimitive);

}  // namespace platform
