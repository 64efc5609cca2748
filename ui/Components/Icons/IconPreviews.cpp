/*
 * Registers the icon previews with the shared registry in both colour schemes. Each entry passes
 * its previews function uncalled, so no view is built here, while the slider's touch script is put
 * together during registration. Several animated entries add a posterTime matched to their own
 * timing.
 */
#include "ui/Components/Icons/IconPreviews.hpp"

#include <vector>

#include "platform/ui/Preview.hpp"
#include "ui/Components/Icons/AnimatedErrorView.hpp"
#include "ui/Components/Icons/ArrowIconView.hpp"
#include "ui/Components/Icons/CameraIconView.hpp"
#include "ui/Components/Icons/CameraPlaceholderIcon.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedCheckmarkView.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedProgressCheckmarkView.hpp"
#include "ui/Components/Other/AnimatedIconView.hpp"
#include "ui/Components/Other/ProgressPieDemo.hpp"
#include "ui/Components/Shapes/DashShape.hpp"

namespace ovrix {

using platform::PreviewTouch;

namespace {

// The springs of the pops and turns have settled by then (below 0.1 % of their swing).
constexpr double kSettled = 2.1;

// The demo's slider thumb taken from 0 to about 0.6 (its track runs 358 points across the padded
// phone screen): the pie sweeps after it.
std::vector<PreviewTouch> sliderDragScript() {
    using Phase = PreviewTouch::Phase;
    const double y = 245.5;
    std::vector<PreviewTouch> touches{{0.3, Phase::began, {30, y}}};
    // Twelve steps of 16.5 points, 1/60 s apart: the last comes at 0.3 + 12 / 60 = 0.5 s and x =
    // 30 + 198 = 228.
    for (int i = 1; i <= 12; ++i) touches.push_back({0.3 + i / 60.0, Phase::moved, {30 + 16.5 * i, y}});
    // Released where the last move ended, 0.05 s later, so lifting the finger adds no travel.
    touches.push_back({0.55, Phase::ended, {228, y}});
    return touches;
}

}  // namespace

void registerIconPreviews() {
    auto& registry = platform::PreviewRegistry::shared();
    registry.addInBothColorSchemes({.name = "Checkmark_Previews", .make = Checkmark_Previews::previews});
    // The badge's last spring starts at 2 * 0.15 = 0.3 s, which leaves it 1.8 s before kSettled.
    // Its swing decays as exp(-4t), 4 being the damping 8 over twice the mass 1, so about 0.07 %
    // is left.
    registry.addInBothColorSchemes(
        {.name = "AnimatedCheckmarkView_Previews", .make = AnimatedCheckmarkView_Previews::previews, .posterTime = kSettled});
    registry.addInBothColorSchemes(
        {.name = "AnimatedErrorView_Previews", .make = AnimatedErrorView_Previews::previews, .posterTime = kSettled});
    // The rim is complete at 3 s.
    registry.addInBothColorSchemes({.name = "AnimatedProgressCheckmarkView_Previews",
                                    .make = AnimatedProgressCheckmarkView_Previews::previews,
                                    .posterTime = 3.1});
    // The drag ends at 0.55 s, ahead of the posterTime of 1. Designated initializers must keep the
    // struct's declaration order, so posterTime stays before touches.
    registry.addInBothColorSchemes({.name = "ProgressPieDemo_Previews",
                                    .make = ProgressPieDemo_Previews::previews,
                                    .posterTime = 1,
                                    .touches = sliderDragScript()});
    // These springs start on appearance without a delay, so they have the full 2.1 s to settle.
    registry.addInBothColorSchemes(
        {.name = "ArrowIconView_Previews", .make = ArrowIconView_Previews::previews, .posterTime = kSettled});
    registry.addInBothColorSchemes(
        {.name = "CameraIconView_Previews", .make = CameraIconView_Previews::previews, .posterTime = kSettled});
    registry.addInBothColorSchemes({.name = "DashShape_Previews", .make = DashShape_Previews::previews});
    registry.addInBothColorSchemes(
        {.name = "CameraPlaceholderIcon_Previews", .make = CameraPlaceholderIcon_Previews::previews});
    // At the top of its pulse.
    registry.addInBothColorSchemes(
        {.name = "AnimatedIconView_Previews", .make = AnimatedIconView_Previews::previews, .posterTime = 0.75});
}

}  // namespace ovrix
