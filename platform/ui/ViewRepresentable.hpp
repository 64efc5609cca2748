#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Canvas.hpp"
#include "platform/ui/DisplayList.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/PlatformView.hpp"
#include "platform/ui/RepresentableContext.hpp"
#include "platform/ui/View.hpp"

namespace platform {

namespace ui_detail {

// Shared by both representable forms: places the bridged view on the node's frame and draws it there.
inline void placeBridgedView(Node& node, const Rect& frame) {
    auto& storage = node.primitiveState<RepresentableStorage>();
    if (storage.view && !(storage.view->frame() == frame)) storage.view->setFrame(frame);
}

inline void embed(Node& node, const std::shared_ptr<PlatformView>& view);

inline void drawBridgedView(Node& node, DisplayListBuilder& builder) {
    auto view = node.primitiveState<RepresentableStorage>().view;
    if (!view) return;
    if (!view->hasEmbeddingView()) embed(node, view);  // made before the tree knew its hosting view
    Rect frame = node.frame();
    Closure<void(Canvas&)> draw = [view, frame](Canvas& canvas) {
        if (!(view->frame() == frame)) view->setFrame(frame);
        view->render(canvas);
    };
    const bool opaque = !view->isHidden && view->isOpaque();
    if (const std::uint64_t version = view->drawingVersion()) {
        builder.customVersioned(std::move(draw), frame, opaque, view.get(), version, view->readsBackdrop());
    } else {
        builder.custom(std::move(draw), opaque ? std::optional<Rect>(frame) : std::nullopt);
    }
}

inline void embed(Node& node, const std::shared_ptr<PlatformView>& view) {
    auto embedding = node.environment().get<EmbeddingViewKey>();
    view->setEmbeddingView(embedding);
    if (auto* hosting = dynamic_cast<HostingView*>(embedding.lock().get())) hosting->addEmbeddedView(view);
}

// What both representable forms share: the bridged view fills the space it is offered, sits on the
// node's frame, is drawn there and takes touches where it allows them; it is made once per identity
// and updated with every new value. `Form` makes it (`makeBridged`) and updates it (`updateBridged`).
template <class Self, class Form, class Coordinator>
class BridgedRepresentable : public PrimitiveView<Self>, public BridgedPrimitive {
public:
    using Context = RepresentableContext<Coordinator>;

    Size sizeThatFits(Node&, ProposedSize proposal) const override { return proposal.replacingUnspecified(); }
    void place(Node& node, const Rect& frame) const override { placeBridgedView(node, frame); }
    void draw(Node& node, DisplayListBuilder& builder) const override { drawBridgedView(node, builder); }
    void mount(Node& node) const override { ensureMade(node); }
    void update(Node& node, const ViewStorage&) const override {
        if (ensureMade(node)) return;
        Context context = contextOf(node);
        form().updateBridged(node, context);
    }
    std::shared_ptr<PlatformView> bridgedView(Node& node) const override {
        return node.primitiveState<RepresentableStorage>().view;
    }
    bool hitsContent(const Node& node, Point) const override {
        auto& view = const_cast<Node&>(node).primitiveState<RepresentableStorage>().view;
        return view && view->isUserInteractionEnabled;
    }

protected:
    const Self& self() const { return static_cast<const Self&>(*this); }

private:
    const Form& form() const { return static_cast<const Form&>(*this); }
    static Context contextOf(Node& node) {
        auto& storage = node.primitiveState<RepresentableStorage>();
        return {std::static_pointer_cast<Coordinator>(storage.coordinator), node.environment()};
    }
    // Makes coordinator and view (then updates) the first time; true when it did.
    bool ensureMade(Node& node) const {
        auto& storage = node.primitiveState<RepresentableStorage>();
        if (storage.made) return false;
        storage.made = true;
        storage.coordinator = makeCoordinatorOf<Self, Coordinator>(self());
        Context context = contextOf(node);
        form().makeBridged(node, storage, context);
        return true;
    }
};

}  // namespace ui_detail

// Puts a classic view into a declarative tree. `Self` provides
//   std::shared_ptr<V> makeView(Context&) const;            once per identity
//   void updateView(V&, Context&) const;                   right after making, then on every new value
// and may provide `std::shared_ptr<Coordinator> makeCoordinator() const` (called first, once).
// The view fills the space it is offered and is released with the identity.
template <class Self, class V, class Coordinator = NoCoordinator>
class ViewRepresentable
    : public ui_detail::BridgedRepresentable<Self, ViewRepresentable<Self, V, Coordinator>, Coordinator> {
public:
    using Context = RepresentableContext<Coordinator>;

    std::string name() const override { return "ViewRepresentable"; }

    // The classic view this identity shows, once made (tests).
    static std::shared_ptr<V> viewOf(Node& node) {
        return std::static_pointer_cast<V>(node.primitiveState<ui_detail::RepresentableStorage>().view);
    }

    void makeBridged(Node& node, ui_detail::RepresentableStorage& storage, Context& context) const {
        std::shared_ptr<V> view = this->self().makeView(context);
        if (!view) view = std::make_shared<V>();
        storage.view = view;
        ui_detail::embed(node, view);
        this->self().updateView(*view, context);
    }
    void updateBridged(Node& node, Context& context) const {
        auto& storage = node.primitiveState<ui_detail::RepresentableStorage>();
        this->self().updateView(static_cast<V&>(*storage.view), context);
    }
};

}  // namespace platform
