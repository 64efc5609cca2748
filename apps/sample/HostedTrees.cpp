#include "apps/sample/HostedTrees.hpp"

#include "platform/ui/RepresentableContext.hpp"

namespace ovrix::sample {

using namespace platform;

namespace {

void collect(PlatformView& view, std::vector<HostingView*>& out) {
    if (view.isHidden) return;
    for (const auto& child : view.subviews()) collect(*child, out);
    auto* hosting = dynamic_cast<HostingView*>(&view);
    if (!hosting) return;
    out.push_back(hosting);
    for (Node* node : hosting->host().findAll([](Node& n) { return dynamic_cast<const BridgedPrimitive*>(n.primitive()); })) {
        if (auto bridged = dynamic_cast<const BridgedPrimitive*>(node->primitive())->bridgedView(*node)) collect(*bridged, out);
    }
}

}  // namespace

std::vector<HostingView*> hostedTrees(Window& window) {
    std::vector<HostingView*> out;
    collect(window, out);
    return out;
}

}  // namespace ovrix::sample
