/*
 * Registers the previews of the banner and card contents, one entry for each, in both colour
 * schemes. Each entry passes through onCard(), which sets the canvas colour, before it reaches the
 * shared registry. New content needs its include above and an entry in registerContentPreviews().
 */
#include "ui/Components/BannerContent/ContentPreviews.hpp"

#include "platform/ui/Preview.hpp"
#include "ui/Theme/ColorTokens.hpp"
#include "ui/Components/BannerContent/CameraPermissionBanner.hpp"
#include "ui/Components/BannerContent/CaptureFailedAlert.hpp"
#include "ui/Components/BannerContent/Leveling/AlertLevelingContent.hpp"
#include "ui/Components/BannerContent/Leveling/BannerTiltContent.hpp"
#include "ui/Components/BannerContent/Posing/AlertPosingContent.hpp"
#include "ui/Components/BannerContent/Posing/AlertPosingPrepareContent.hpp"
#include "ui/Components/BannerContent/Positioning/AlertPositioningContent.hpp"
#include "ui/Components/BannerContent/Positioning/AlertPositioningPrepareContent.hpp"
#include "ui/Components/BannerContent/Recording/AlertRecordingPrepareContent.hpp"
#include "ui/Components/BannerContent/UnsupportedDeviceAlert.hpp"

namespace ovrix {

namespace {
// The icons' appearance springs have settled by then.
constexpr double kIconsSettled = 2;
// A quarter of the way round the recording card's turn, so the picture shows it.
constexpr double kTurning = 1;

// Each content is made to lie on a card: its preview stands on the default theme's card colour.
platform::Preview onCard(platform::Preview preview) {
    // The preview came in by value, so the colour is set on this function's own copy, which is
    // then returned for registration.
    preview.canvasColor = ColorTokens::ovrixWhite();
    return preview;
}
}  // namespace

void registerContentPreviews() {
    auto& registry = platform::PreviewRegistry::shared();
    // The entry takes the previews function itself, not its result, so no view is built by this
    // call. The name is a plain string that nothing ties to the struct, so a rename has to be made
    // in both places.
    registry.addInBothColorSchemes(onCard({.name = "AlertPositioningContent_Previews", .make = AlertPositioningContent_Previews::previews, .posterTime = kIconsSettled}));
    // Entries without a posterTime keep the default of Preview; only contents whose picture
    // depends on an animation set one.
    registry.addInBothColorSchemes(onCard({.name = "AlertPosingContent_Previews", .make = AlertPosingContent_Previews::previews}));
    registry.addInBothColorSchemes(onCard({.name = "BannerTiltContent_Previews", .make = BannerTiltContent_Previews::previews, .posterTime = kIconsSettled}));
    registry.addInBothColorSchemes(onCard({.name = "AlertLevelingContent_Previews", .make = AlertLevelingContent_Previews::previews}));
    registry.addInBothColorSchemes(onCard({.name = "AlertPositioningPrepareContent_Previews", .make = AlertPositioningPrepareContent_Previews::previews}));
    registry.addInBothColorSchemes(onCard({.name = "AlertPosingPrepareContent_Previews", .make = AlertPosingPrepareContent_Previews::previews}));
    // The one entry that uses kTurning: its picture is wanted in mid-turn, not after the motion
    // has settled.
    registry.addInBothColorSchemes(onCard({.name = "AlertRecordingPrepareContent_Previews", .make = AlertRecordingPrepareContent_Previews::previews, .posterTime = kTurning}));
    registry.addInBothColorSchemes(onCard({.name = "CameraPermissionBanner_Previews", .make = CameraPermissionBanner_Previews::previews, .posterTime = kIconsSettled}));
    registry.addInBothColorSchemes(onCard({.name = "UnsupportedDeviceAlert_Previews", .make = UnsupportedDeviceAlert_Previews::previews}));
    registry.addInBothColorSchemes(onCard({.name = "CaptureFailedAlert_Previews", .make = CaptureFailedAlert_Previews::previews}));
}

}  // namespace ovrix
