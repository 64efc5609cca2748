#include "ui/CaptureFlow/Pages/LevelView.hpp"

#include <algorithm>
#include <cmath>

#include "Shared/OvrixBundle.hpp"
#include "platform/ui/Animation.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui/Components/Blurs/BlurView.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedProgressCheckmarkView.hpp"
#include "ui/Components/Level/LevelBar.hpp"
#include "ui/Components/Level/LevelLine.hpp"

namespace ovrix {

using namespace platform;

double LevelView::adjustedVerticalRotation() const {
    return calculate(LevelBar::kHeight, level, verticalRotation, kMaxAcceptableTilt, kMinAcceptableTilt);
}

double LevelView::calculate(double height, MotionDetector::Level level, double rotation, double maxAcceptableTilt,
                            double minAcceptableTilt) {
    const double range = maxAcceptableTilt - minAcceptableTilt;
    const double middle = range / 2 + minAcceptableTilt;
    const double deviation = rotation - middle;
    const double pointsPerDegree = height / range;
    const Screen& screen = Screen::main();
    // A screen shorter than the bar would give a negative limit, which would push a bar at rest off
    // the middle: the bar then stays in the middle.
    const double limit = std::max(0.0, screen.bounds().height() / screen.scale() - height);
    const double offset = deviation * pointsPerDegree;
    double result = limit >= offset ? offset : limit;
    if (offset < -limit) result = -limit;
    if (level == MotionDetector::Level::level) result = 0;
    return result;
}

double LevelView::barCentre(double viewHeight, double offset) {
    const double room = std::max(0.0, (viewHeight - LevelBar::kHeight) / 2);
    return viewHeight / 2 + std::clamp(offset, -room, room);
}

AnyView LevelView::body() const {
    const bool isLevel = level == MotionDetector::Level::level;
    const bool showCheckmark = isLevel && displayCheckmark;
    const double offset = adjustedVerticalRotation();
    const Font labelFont = theme->bodyFont().withWeight(FontWeight::medium);
    return GeometryReader([=](const GeometryProxy& geometry) {
        const double x = geometry.size.width / 2;
        const double middle = geometry.size.height / 2;
        const double y = barCentre(geometry.size.height, offset);
        return AnyView(ZStack({
            BlurView(BlurStyle::systemMaterialDark).ignoresSafeArea(),
            // The bar and the label are drawn at their place by an offset from the middle, which
            // eases; the colour and the label follow the verdict at once. The label is always there,
            // seen only while not level, so that it rides on the bar from a change's first frame.
            LevelBar(isLevel ? LevelState::good : LevelState::bad)
                .animation(std::nullopt, isLevel)
                .padding()
                .position(x, middle)
                .offset(0, y - middle)
                .animation(Animation::easeInOut(), y),
            LevelLine().padding(),
            Text("Leveling.NotLevel", ovrixBundle())
                .font(labelFont)
                .foregroundColor(Color::white())
                .textCase(TextCase::uppercase)
                .opacity(isLevel ? 0 : 1)
                .animation(std::nullopt, isLevel)
                .position(x, middle)
                .offset(0, y - middle)
                .animation(Animation::easeInOut(), y),
            If(showCheckmark, AnimatedProgressCheckmarkView(0.15, 0, 3.0)),
        }));
    });
}

AnyView LevelView_Previews::previews() {
    using Level = MotionDetector::Level;
    return ZStack({
        ColorView(Color::black()).ignoresSafeArea(),
        VStack({
            LevelView(Level::forwards, 0, true),
            LevelView(Level::level, 0, true),
            LevelView(Level::backwards, 0, true),
        }),
    });
}

}  // namespace ovrix
