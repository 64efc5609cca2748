/*
 * Stacks a stroked line and a filled triangle with no spacing, centred on one axis.
 */
#include "ui/Components/Volume/VolumeTick.hpp"

#include "platform/ui/Stacks.hpp"
#include "ui/Components/Volume/Triangle.hpp"
#include "ui/Components/Volume/VerticalLine.hpp"

namespace ovrix {

using namespace platform;

AnyView VolumeTick::body() const {
    const Color color = theme->secondaryColor();
    StrokeStyle dashes;
    dashes.lineWidth = 2;
    dashes.lineCap = LineCap::round;
    dashes.dash = {6};
    dashes.dashPhase = 0;
    // Triangle fills only the upper half of its frame; turned by 180 degrees it fills the lower
    // half, leaving 7.5 points clear between the line and the tip.
    return VStack(HorizontalAlignment::center, 0.0,
                  {
                      VerticalLine().stroke(ForegroundStyle{}, dashes).foregroundColor(color).frame(2, 30),
                      Triangle().fill(color).frame(15, 15).rotationEffect(Angle::degrees(180)),
                  })
        .padding();
}

AnyView VolumeTick_Previews::previews() { return VolumeTick(); }

}  // namespace ovrix
