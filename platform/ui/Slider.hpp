#pragma once
#include <optional>

#include "platform/foundation/ClosedRange.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/GestureState.hpp"
#include "platform/ui/View.hpp"

namespace platform {

// A horizontal slider over `bounds`: a thin track filled with the tint up to the value and a round
// white thumb, as wide as it is offered and 28 points high. Dragging the thumb moves the value (to
// whole steps of `step` from the lower bound when given), the thumb keeping where the finger took
// it; a touch on the track does nothing. `onEditingChanged(true)` comes when a drag starts,
// `(false)` when it ends or is cancelled. A value outside the bounds is shown at the nearer end.
class Slider : public View<Slider> {
public:
    static constexpr double kThumbDiameter = 28;
    static constexpr double kTrackHeight = 4;

    explicit Slider(Binding<double> value, ClosedRange<double> bounds = {0, 1}, std::optional<double> step = std::nullopt,
                    Closure<void(bool)> onEditingChanged = nullptr)
        : value(std::move(value)), bounds(bounds), step(step), onEditingChanged(std::move(onEditingChanged)) {}

    AnyView body() const override;

    Binding<double> value;
    ClosedRange<double> bounds;
    std::optional<double> step;
    Closure<void(bool)> onEditingChanged;

    // While a drag lasts: where the thumb's leading edge was when it began, and the value then.
    struct Grab {
        double thumbX = 0;
        double value = 0;
        bool operator==(const Grab&) const = default;
    };

private:
    GestureState<std::optional<Grab>> grab;
};

PLATFORM_UI_STORAGE_ELSEWHERE(Slider);

}  // namespace platform
