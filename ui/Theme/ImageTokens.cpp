/*
 * Gives shared access to the framework's icons by asset name. An accessor hands madeOnce a lambda
 * that builds the Image through templated or, for the one full-colour picture, original; madeOnce
 * keeps the result in a static and returns a reference to it. The choice of helper decides whether
 * the view showing the icon tints it.
 */
#include "ui/Theme/ImageTokens.hpp"

#include "Shared/OvrixBundle.hpp"
#include "ui/Theme/MadeOnce.hpp"

namespace ovrix {

namespace {
using platform::Image;
// The image as the bundle supplies it, with no rendering mode set here. templated starts from it
// as well, so a change of bundle or lookup reaches both kinds.
Image original(const char* assetName) { return Image(assetName, ovrixBundle()); }
// Template mode keeps only the artwork's shape and paints it in the foreground colour, so colours
// drawn in the asset do not show.
Image templated(const char* assetName) { return original(assetName).renderingMode(Image::RenderingMode::templateMode); }
}  // namespace

// Each lambda has its own type and therefore its own static inside madeOnce, which lets the
// accessors hold different images although they call the same template. The asset names are in
// snake case: arrowDown asks for "arrow_down".
const Image& ImageTokens::arrowDown() { return madeOnce([] { return templated("arrow_down"); }); }
const Image& ImageTokens::arrowLeft() { return madeOnce([] { return templated("arrow_left"); }); }
const Image& ImageTokens::arrowRight() { return madeOnce([] { return templated("arrow_right"); }); }
const Image& ImageTokens::arrowUp() { return madeOnce([] { return templated("arrow_up"); }); }
const Image& ImageTokens::chevronDown() { return madeOnce([] { return templated("chevron_down"); }); }
const Image& ImageTokens::chevronLeft() { return madeOnce([] { return templated("chevron_left"); }); }
const Image& ImageTokens::chevronRight() { return madeOnce([] { return templated("chevron_right"); }); }
const Image& ImageTokens::chevronUp() { return madeOnce([] { return templated("chevron_up"); }); }
const Image& ImageTokens::alert() { return madeOnce([] { return templated("alert"); }); }
const Image& ImageTokens::body() { return madeOnce([] { return templated("body"); }); }
const Image& ImageTokens::bodyScan() { return madeOnce([] { return templated("body_scan"); }); }
const Image& ImageTokens::bodyScanLarge() { return madeOnce([] { return templated("body_scan_large"); }); }
const Image& ImageTokens::bodyOverlay() { return madeOnce([] { return templated("body_overlay"); }); }
const Image& ImageTokens::book() { return madeOnce([] { return templated("book"); }); }
const Image& ImageTokens::check() { return madeOnce([] { return templated("check"); }); }
const Image& ImageTokens::checkboxChecked() { return madeOnce([] { return templated("checkbox_checked"); }); }
// The method and the asset are spelt differently. The string is what the bundle lookup uses, so it
// has to follow the asset and not the method name.
const Image& ImageTokens::checboxUnchecked() { return madeOnce([] { return templated("checkbox_unchecked"); }); }
const Image& ImageTokens::close() { return madeOnce([] { return templated("close"); }); }
const Image& ImageTokens::help() { return madeOnce([] { return templated("help"); }); }
const Image& ImageTokens::info() { return madeOnce([] { return templated("info"); }); }
const Image& ImageTokens::loading() { return madeOnce([] { return templated("loading"); }); }
const Image& ImageTokens::minus() { return madeOnce([] { return templated("minus"); }); }
const Image& ImageTokens::phone() { return madeOnce([] { return templated("phone"); }); }
const Image& ImageTokens::play() { return madeOnce([] { return templated("play"); }); }
const Image& ImageTokens::plus() { return madeOnce([] { return templated("plus"); }); }
const Image& ImageTokens::rotate() { return madeOnce([] { return templated("rotate"); }); }
const Image& ImageTokens::ruler() { return madeOnce([] { return templated("ruler"); }); }
const Image& ImageTokens::spin() { return madeOnce([] { return templated("spin"); }); }
const Image& ImageTokens::user() { return madeOnce([] { return templated("user"); }); }
const Image& ImageTokens::volumeLow() { return madeOnce([] { return templated("volume_low"); }); }
const Image& ImageTokens::volumeMedium() { return madeOnce([] { return templated("volume_medium"); }); }
const Image& ImageTokens::volumeHigh() { return madeOnce([] { return templated("volume_high"); }); }
const Image& ImageTokens::volumeMute() { return madeOnce([] { return templated("volume_mute"); }); }
const Image& ImageTokens::moveCameraUp() { return madeOnce([] { return templated("move_camera_up"); }); }
const Image& ImageTokens::moveCameraDown() { return madeOnce([] { return templated("move_camera_down"); }); }
// Uses original, not templated: as a template this picture would be flattened to a single colour.
const Image& ImageTokens::phonePosition() { return madeOnce([] { return original("phone_position"); }); }

}  // namespace ovrix
