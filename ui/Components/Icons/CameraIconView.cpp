/*
 * Springs a camera glyph upright from a quarter turn. The image itself carries the direction, so
 * both directions end at 0 and differ only in the side they turn from.
 */
#include "ui/Components/Icons/CameraIconView.hpp"

#include "platform/ui/Stacks.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui/Components/Icons/BadgeAnimation.hpp"
#include "ui/Components/Icons/HintIcon.hpp"
#include "ui/Theme/ImageTokens.hpp"

namespace ovrix {

using namespace platform;

Image CameraIconView::icon() const {
    return *direction == Direction::up ? ImageTokens::moveCameraUp() : ImageTokens::moveCameraDown();
}

AnyView CameraIconView::body() const {
    AnyView glyph = icon().foregroundColor(theme->primaryIconColor()).rotationEffect(Angle::degrees(*rotationAngle));
    return HintIcon::onCircle(theme->iconBackgroundColor(), glyph)
        .onAppear([direction = direction, rotation = rotationAngle] {
            // Up starts at 90 and turns back anticlockwise, down at -90 and turns clockwise; this
            // set is not animated, so only the return to 0 is seen moving.
            rotation.set(*direction == Direction::up ? 90.0 : -90.0);
            withAnimation(BadgeAnimation::spring(), [&] { rotation.set(0.0); });
        });
}

AnyView CameraIconView_Previews::previews() {
    return HStack({CameraIconView(CameraIconView::Direction::up), CameraIconView(CameraIconView::Direction::down)});
}

}  // namespace ovrix
