#pragma once
// The view runtime's public face: composite views (View<Self>), AnyView and the modifier methods every
// view has, and the primitive views a screen builds from. The modifier views themselves and what the
// runtime asks of each primitive are the runtime's own (platform/ui/detail/).
#include "platform/combine/AnyPublisher.hpp"
#include "platform/ui/Animation.hpp"
#include "platform/ui/AnyTransition.hpp"
#include "platform/ui/AnyView.hpp"
#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/FlexFrame.hpp"
#include "platform/ui/Gesture.hpp"
#include "platform/ui/Modifiers.hpp"
#include "platform/ui/Primitive.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/TapGesture.hpp"

namespace platform {

// Base of composite views: `struct Card : View<Card> { AnyView body() const override; }`.
template <class Self>
class View : public CompositeViewBase, public ViewModifiers<Self> {
public:
    ~View() override { ui_detail::endViewLifetime(static_cast<const CompositeViewBase*>(this)); }

protected:
    View() {
        auto& layout = ui_detail::propertyLayout<Self>();
        ui_detail::beginViewConstruction(static_cast<const CompositeViewBase*>(this), sizeof(Self),
                                         layout.sealed ? nullptr : &layout);
    }
    View(const View&) : CompositeViewBase(), ViewModifiers<Self>() {}
    View& operator=(const View&) { return *this; }
};

}  // namespace platform
