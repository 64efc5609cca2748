/*
 * Turns a tilt verdict into a banner: forLevel picks an arrow and a message key, and body draws
 * the arrow, if there is one, above the localized message.
 */
#include "ui/Components/BannerContent/Leveling/BannerTiltContent.hpp"

#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/Components/BannerContent/ContentStyle.hpp"
#include "ui/Components/Icons/ArrowIconView.hpp"

namespace ovrix {

using namespace platform;

BannerTiltContent BannerTiltContent::forLevel(MotionDetector::Level level) {
    switch (level) {
        case MotionDetector::Level::backwards: return BannerTiltContent(Arrow::down, "Leveling.AwayFromYou");
        case MotionDetector::Level::forwards: return BannerTiltContent(Arrow::up, "Leveling.TowardsYou");
        case MotionDetector::Level::level: break;
    }
    // Reached by the level case and also by a value outside the enumeration, which therefore gets
    // the banner without an arrow too.
    return BannerTiltContent(std::nullopt, "Leveling.Level");
}

AnyView BannerTiltContent::body() const {
    AnyView icon;
    if (!direction) {
        // The number passed to Switch is the icon's identity: going from forwards (2) to backwards
        // (3) brings in another view instead of altering the one on screen.
        icon = Switch(1, EmptyView());
    } else {
        switch (*direction) {
            case Arrow::up: icon = Switch(2, ArrowIconView(Arrow::up)); break;
            case Arrow::down: icon = Switch(3, ArrowIconView(Arrow::down)); break;
            case Arrow::left:
            case Arrow::right: icon = Switch(4, ArrowIconView(Arrow::up)); break;
        }
    }
    return content_style::column(
        {icon, content_style::boldCentred(content_style::localized(message), theme->titleFont())});
}

AnyView BannerTiltContent_Previews::previews() {
    return VStack({
        BannerTiltContent::forLevel(MotionDetector::Level::forwards),
        BannerTiltContent::forLevel(MotionDetector::Level::backwards),
        BannerTiltContent::forLevel(MotionDetector::Level::level),
    });
}

}  // namespace ovrix
