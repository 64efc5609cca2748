#pragma once
#include <memory>
#include <string>

#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/detail/ReceiveHandler.hpp"

namespace platform {

// Subscribes to a publisher when inserted and keeps the subscription while the view lives, across
// evaluations of its body; a different publisher (PublisherIdentity) replaces it. Values go to the
// action of the latest evaluation.
class OnReceiveModifier : public ContentModifier<OnReceiveModifier> {
public:
    OnReceiveModifier(AnyView content, std::unique_ptr<const ui_detail::ReceiveHandler> handler);
    std::string name() const override { return "OnReceive"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    void mount(Node& node) const override;
    void update(Node& node, const ViewStorage&) const override;
    void unmount(Node& node) const override;
    bool sameLayout(const OnReceiveModifier&) const { return true; }
    const std::type_info& identityType() const { return handler->identityType(); }
    std::shared_ptr<const ui_detail::ReceiveHandler> handler;

private:
    void subscribe(Node& node) const;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(OnReceiveModifier);

}  // namespace platform
