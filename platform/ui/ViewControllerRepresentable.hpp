#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.hpp"
#include "platform/ui/ViewRepresentable.hpp"

namespace platform {

// Puts a view controller (and its view) into a declarative tree. `Self` provides
//   std::shared_ptr<C> makeViewController(Context&) const;     once per identity
//   void updateViewController(C&, Context&) const;            right after making, then on every new value
// and may provide `std::shared_ptr<Coordinator> makeCoordinator() const` (called first, once).
// Controller and coordinator are released with the identity; there is no clean-up call.
template <class Self, class C, class Coordinator = NoCoordinator>
class ViewControllerRepresentable : public PrimitiveView<Self>, public BridgedPrimitive {
public:
    using Context = RepresentableContext<Coordinator>;

    std::string name() const override { return "ViewControllerRepresentable"; }
    Size sizeThatFits(Node&, ProposedSize proposal) const override { return proposal.replacingUnspecified(); }
    void place(Node& node, const Rect& frame) const override { ui_detail::placeBridgedView(node, frame); }
    void draw(Node& node, DisplayListBuilder& builder) const override { ui_detail::drawBridgedView(node, builder); }
    void mount(Node& node) const override { ensureMade(node); }
    void update(Node& node, const ViewStorage&) const override {
        if (ensureMade(node)) return;
        Context context = contextOf(node);
        self().updateViewController(*controllerOf(node), context);
    }
    std::shared_ptr<PlatformView> bridgedView(Node& node) const override {
        return node.primitiveState<ui_detail::RepresentableStorage>().view;
    }
    bool hitsContent(const Node& node, Point) const override {
        auto& view = const_cast<Node&>(node).primitiveState<ui_detail::RepresentableStorage>().view;
        return view && view->isUserInteractionEnabled;
    }

    static std::shared_ptr<C> controllerOf(Node& node) {
        return std::static_pointer_cast<C>(node.primitiveState<ui_detail::RepresentableStorage>().owner);
    }

private:
    const Self& self() const { return static_cast<const Self&>(*this); }
    static Context contextOf(Node& node) {
        auto& storage = node.primitiveState<ui_detail::RepresentableStorage>();
        return {std::static_pointer_cast<Coordinator>(storage.coordinator), node.environment()};
    }
    bool ensureMade(Node& node) const {
        auto& storage = node.primitiveState<ui_detail::RepresentableStorage>();
        if (storage.made) return false;
        storage.made = true;
        storage.coordinator = ui_detail::makeCoordinatorOf<Self, Coordinator>(self());
        Context context = contextOf(node);
        std::shared_ptr<C> controller = self().makeViewController(context);
        if (!controller) controller = std::make_shared<C>();
        storage.owner = controller;
        storage.view = controller->view();
        ui_detail::embed(node, storage.view);
        self().updateViewController(*controller, context);
        return true;
    }
};

}  // namespace platform
