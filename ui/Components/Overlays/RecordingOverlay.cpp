/*
 * Draws a pulsing border by filling a rounded rectangle and erasing a smaller one from it; a state
 * flag set on appearance drives the opacity.
 */
#include "ui/Components/Overlays/RecordingOverlay.hpp"

#include "platform/ui/Animation.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Transaction.hpp"

namespace ovrix {

using namespace platform;

AnyView RecordingOverlay::body() const {
    // The animation is keyed to the flag and follows the opacity, so it is the opacity that
    // repeats; the hole is a separate layer and keeps its full strength throughout.
    AnyView frame = RoundedRectangle(45)
                        .foregroundColor(theme->errorColor())
                        .opacity(*animating ? 1.0 : 0.25)
                        .animation(Animation::easeInOut(2.25).repeatForever(true), *animating);
    AnyView hole = RoundedRectangle(45).padding(10).foregroundColor(Color::white()).blendMode(BlendMode::destinationOut);
    return ZStack({frame, hole})
        .ignoresSafeArea()
        .compositingGroup()
        .onAppear([animating = animating] { withAnimation([&] { animating.set(true); }); });
}

AnyView RecordingOverlay_Previews::previews() { return RecordingOverlay(); }

}  // namespace ovrix
