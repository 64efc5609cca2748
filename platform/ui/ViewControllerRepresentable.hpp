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
class ViewControllerRepresentable
    : public ui_detail::BridgedRepresentable<Self, ViewControllerRepresentable<Self, C, Coordinator>, Coordinator> {
public:
    using Context = RepresentableContext<Coordinator>;

    std::string name() const override { return "ViewControllerRepresentable"; }

    static std::shared_ptr<C> controllerOf(Node& node) {
        return std::static_pointer_cast<C>(node.primitiveState<ui_detail::RepresentableStorage>().owner);
    }

    void makeBridged(Node& node, ui_detail::RepresentableStorage& storage, Context& context) const {
        std::shared_ptr<C> controller = this->self().makeViewController(context);
        if (!controller) controller = std::make_shared<C>();
        storage.owner = controller;
        storage.view = controller->view();
        ui_detail::embed(node, storage.view);
        this->self().updateViewController(*controller, context);
    }
    void updateBridged(Node& node, Context& context) const {
        this->self().updateViewController(*controllerOf(node), context);
    }
};

}  // namespace platform
