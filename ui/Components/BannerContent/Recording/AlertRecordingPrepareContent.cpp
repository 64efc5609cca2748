/*
 * Builds the recording step's card, whose picture is turned by a single state change: appearing
 * sets the angle, and the animation keyed on that angle repeats the move.
 */
#include "ui/Components/BannerContent/Recording/AlertRecordingPrepareContent.hpp"

#include "platform/ui/Transaction.hpp"
#include "ui/Components/BannerContent/ContentStyle.hpp"
#include "ui/Theme/ImageTokens.hpp"

namespace ovrix {

using namespace platform;
using namespace content_style;

// The false turns autoreverse off: the picture runs from 0 to 360 degrees and begins again at 0,
// never turning back.
Animation AlertRecordingPrepareContent::turn() { return Animation::easeInOut(4).repeatForever(false); }

AnyView AlertRecordingPrepareContent::body() const {
    // A whole turn ends where it began, so each repetition starts again without a jump.
    AnyView spin = illustration(ImageTokens::spin(), 165, 393)
                       .rotation3DEffect(Angle::degrees(*animating), Vector3{0, 1, 0}, UnitPoint::center(), 0, 1)
                       .animation(turn(), *animating);
    return stepCard("Recording.Step.Title", theme->titleFont(), spin)
        .onAppear([animating = animating] { withAnimation([&] { animating.set(kTurnDegrees); }); });
}

AnyView AlertRecordingPrepareContent_Previews::previews() { return AlertRecordingPrepareContent(); }

}  // namespace ovrix
