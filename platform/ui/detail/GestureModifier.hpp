#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/Gesture.hpp"
#include "platform/ui/detail/GestureOwner.hpp"

namespace platform {

// A gesture on the view: it sees touches that hit drawn content inside. `mask` says whether the
// gesture itself and the gestures and buttons inside stay enabled.
class GestureModifier : public ContentModifier<GestureModifier>, public GestureOwner {
public:
    GestureModifier(AnyView content, AnyGesture gesture, GestureMask mask = GestureMask::all)
        : ContentModifier(std::move(content)), gesture(std::move(gesture)), mask(mask) {}
    std::string name() const override { return "Gesture"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    bool sameLayout(const GestureModifier&) const { return true; }
    AnyGesture gestureFor(Node&) const override { return gesture; }
    GestureMask gestureMask() const override { return mask; }
    AnyGesture gesture;
    GestureMask mask;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(GestureModifier);

}  // namespace platform
