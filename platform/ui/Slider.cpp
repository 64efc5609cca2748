/*
 * Builds a track and thumb from the bound value and turns drags of the thumb into new values. The
 * value becomes a fraction of the bounds, then an offset over the travel, which is the width less
 * one thumb; a drag maps back the other way. The grab state holds where the drag began, and each
 * change is measured from there.
 */
#include "platform/ui/Slider.hpp"

#include <cmath>

#include "platform/ui/DragGesture.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"

namespace platform {

namespace {
const Color kTrack = Color::rgb8(120, 120, 128).opacity(0.2);
const Color kTint = Color::systemBlue();

// Where along the track a value stands, from 0 to 1.
double fractionOf(double value, const ClosedRange<double>& bounds) {
    double span = bounds.upperBound - bounds.lowerBound;
    // Written as a negation so that a NaN span is caught along with an empty or reversed one.
    if (!(span > 0) || !std::isfinite(span)) return 0;
    return ClosedRange<double>{0, 1}.clamped((value - bounds.lowerBound) / span);
}

double valueAt(double fraction, const ClosedRange<double>& bounds, std::optional<double> step) {
    double span = bounds.upperBound - bounds.lowerBound;
    double v = bounds.lowerBound + fraction * span;
    // Steps count from the lower bound. With bounds 0 to 10 and step 4, 6.5 becomes 8, and 10
    // rounds to 12, which the clamp below brings back to 10.
    if (step && *step > 0 && std::isfinite(*step)) v = bounds.lowerBound + std::round((v - bounds.lowerBound) / *step) * *step;
    return bounds.clamped(v);
}
}  // namespace

AnyView Slider::body() const {
    // Locals, so that the closures capture copies and not a pointer to this Slider.
    auto binding = value;
    auto range = bounds;
    auto stepping = step;
    auto grabbed = grab;
    double current = value.get();
    double shown = fractionOf(current, bounds);
    auto editing = onEditingChanged;
    AnyView track = GeometryReader([=](const GeometryProxy& geometry) -> AnyView {
        double width = geometry.size.width;
        double travel = std::max(0.0, width - kThumbDiameter);
        double thumbX = shown * travel;
        auto drag = DragGesture(0)
                        .updating(grabbed, [thumbX, current](const DragGesture::Value&, std::optional<Grab>& at) {
                            // Only the first update records: translation counts from the drag's
                            // start, so a later thumbX would add the movement twice.
                            if (!at) at = Grab{thumbX, current};
                        })
                        .onChanged([=](const DragGesture::Value& drag) {
                            const auto& at = grabbed.get();
                            if (!(travel > 0) || !at) return;
                            // Where the finger has not moved, the value is the one it took.
                            double next = at->value;
                            if (drag.translation.width != 0) {
                                // With travel 200, a thumb taken at 50 and moved by 30 gives 80, a
                                // fraction of 0.4.
                                double x = std::clamp(at->thumbX + drag.translation.width, 0.0, travel);
                                next = valueAt(x / travel, range, stepping);
                            }
                            // Movement within one step sets nothing.
                            if (next != binding.get()) binding.set(next);
                        });
        AnyView thumb = Circle()
                            .fill(Color::white())
                            .overlay(Circle().strokeBorder(Color::black().opacity(0.06), 0.5))
                            .shadow(Color::black().opacity(0.22), 3, 0, 1.5)
                            .frame(kThumbDiameter, kThumbDiameter)
                            .gesture(drag)
                            .offset(thumbX, 0);
        // The tint runs to the thumb's centre.
        return ZStack(Alignment::leading(),
                      {
                          Capsule().fill(kTrack).frame(width, kTrackHeight),
                          Capsule().fill(kTint).frame(thumbX + kThumbDiameter / 2, kTrackHeight),
                          thumb,
                      })
            .frame(width, kThumbDiameter, Alignment::leading());
    });
    return track.frame(std::nullopt, kThumbDiameter).onChange(grab.get().has_value(), [editing](const bool& isEditing) {
        if (editing) editing(isEditing);
    });
}

PLATFORM_UI_STORAGE_HERE(Slider);

}  // namespace platform
