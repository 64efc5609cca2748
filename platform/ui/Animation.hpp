#pragma once
#include <cstdint>

#include "platform/foundation/Export.hpp"

namespace platform {

// How an animated change travels from the old value to the new one: a timing curve over a
// duration, or a damped spring, optionally delayed and repeated. A value, compared with ==.
//
// `progress(elapsed)` is the fraction of the change done `elapsed` seconds after the change was
// made (the delay included): 0 until the delay has passed, 1 when done; springs overshoot.
class OVRIX_API Animation {
public:
    static constexpr double kDefaultDuration = 0.35;

    static Animation linear(double duration = kDefaultDuration);
    static Animation easeIn(double duration = kDefaultDuration);
    static Animation easeOut(double duration = kDefaultDuration);
    static Animation easeInOut(double duration = kDefaultDuration);
    // A cubic Bézier timing curve from (0, 0) to (1, 1) through the two control points.
    static Animation timingCurve(double c0x, double c0y, double c1x, double c1y, double duration = kDefaultDuration);
    // What `withAnimation` runs when given no animation: ease-in-out over 0.35 s.
    static Animation defaultAnimation();
    // A spring of mass 1, stiffness (2π / response)² and damping 4π · dampingFraction / response
    // (so `dampingFraction` is its damping ratio and `response` its undamped period). Overlapping
    // changes add up, so there is no response to blend: `blendDuration` changes nothing.
    static Animation spring(double response = 0.55, double dampingFraction = 0.825, double blendDuration = 0);
    // A damped spring given by its physical constants; `initialVelocity` in changes per second.
    static Animation interpolatingSpring(double mass, double stiffness, double damping, double initialVelocity = 0);

    // The same animation, starting `seconds` after the change.
    Animation delay(double seconds) const;
    // The same animation run again and again (back and forth when `autoreverses`), never finishing.
    Animation repeatForever(bool autoreverses = true) const;

    double progress(double elapsed) const;
    bool isFinished(double elapsed) const;
    bool repeats() const { return repeatForever_; }
    double delaySeconds() const { return delay_; }
    // The curve's duration, or the time a spring takes to settle (within 0.1 % of the change).
    double duration() const { return duration_; }
    bool isSpring() const { return kind_ == Kind::spring; }

    bool operator==(const Animation&) const = default;

private:
    enum class Kind : std::uint8_t { curve, spring };
    Animation() = default;
    // Progress within one run, `t` seconds after its start (no delay, no repetition).
    double runProgress(double t) const;

    Kind kind_ = Kind::curve;
    double duration_ = 0;
    double p1x_ = 0, p1y_ = 0, p2x_ = 1, p2y_ = 1;  // Bézier control points
    double mass_ = 1, stiffness_ = 0, damping_ = 0, initialVelocity_ = 0;
    double delay_ = 0;
    bool repeatForever_ = false;
    bool autoreverses_ = false;
};

}  // namespace platform
