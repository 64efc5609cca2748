/*
 * Turns elapsed seconds into the fraction of a change that is done, along a cubic timing curve or
 * a damped spring. The named curves go through timingCurve and spring goes through
 * interpolatingSpring; these two clean their input and fix the duration once. Later, progress
 * takes off the delay, folds repeats into a single run and passes the time to runProgress, which
 * solves the curve or evaluates the spring's closed form.
 */
#include "platform/ui/Animation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr double kSettleThreshold = 1e-3;
// In seconds. An undamped spring never decays, so it gets this length in order to end at all.
constexpr double kLongestSettle = 60;

// Negative, NaN and infinite times become 0, and a duration of 0 makes runProgress return 1 for t
// above 0.
double cleanDuration(double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

double bezier(double a, double b, double s) {
    // One coordinate of the cubic from 0 through a and b to 1.
    double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

double bezierSlope(double a, double b, double s) {
    double u = 1 - s;
    return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}

// The curve's y at x: solve x(s) = x by Newton's method, bisection when it stalls.
double curveAt(double p1x, double p1y, double p2x, double p2y, double x) {
    double s = x;
    for (int i = 0; i < 8; ++i) {
        double error = bezier(p1x, p2x, s) - x;
        if (std::abs(error) < 1e-9) return bezier(p1y, p2y, s);
        double slope = bezierSlope(p1x, p2x, s);
        // Dividing by a nearly flat slope would throw s far outside the curve.
        if (std::abs(slope) < 1e-6) break;
        s -= error / slope;
    }
    // Bisection needs x(s) never to fall, which holds because timingCurve clamps both x control
    // values to 0..1.
    double lo = 0, hi = 1;
    s = x;
    for (int i = 0; i < 60; ++i) {
        double v = bezier(p1x, p2x, s);
        if (std::abs(v - x) < 1e-9) break;
        (v < x ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(p1y, p2y, s);
}

struct SpringMotion {
    double omega;  // undamped angular frequency
    double zeta;   // damping ratio
    double u;      // initial velocity of the displacement (it starts at 1 and heads to 0)

    // Displacement left, 1 at t = 0.
    double displacement(double t) const {
        if (zeta < 1) {
            double wd = omega * std::sqrt(1 - zeta * zeta);
            // Chosen so that the derivative at t = 0, -zeta * omega + b * wd, equals u.
            double b = (u + zeta * omega) / wd;
            return std::exp(-zeta * omega * t) * (std::cos(wd * t) + b * std::sin(wd * t));
        }
        // Kept apart because wd above and r1 - r2 below would both be 0 here, and each is a
        // divisor.
        if (zeta == 1) return std::exp(-omega * t) * (1 + (u + omega) * t);
        double root = std::sqrt(zeta * zeta - 1);
        double r1 = -omega * (zeta - root);
        double r2 = -omega * (zeta + root);
        double c1 = (u - r2) / (r1 - r2);
        return c1 * std::exp(r1 * t) + (1 - c1) * std::exp(r2 * t);
    }

    double settleTime() const {
        if (!(omega > 0)) return 0;
        if (zeta <= 0) return kLongestSettle;
        if (zeta < 1) {
            double wd = omega * std::sqrt(1 - zeta * zeta);
            double b = (u + zeta * omega) / wd;
            // The cosine and sine together peak at this height, so the motion stays under
            // amplitude * exp(-zeta * omega * t), which the next line solves for the threshold.
            // The default spring (0.55, 0.825) has b of about 1.46 and amplitude 1.77, and settles
            // in about 0.79 s.
            double amplitude = std::sqrt(1 + b * b);
            return std::clamp(std::log(amplitude / kSettleThreshold) / (zeta * omega), 0.0, kLongestSettle);
        }
        // Critical and over-damped motions end monotonically: step until they stay small.
        double step = 1.0 / 240;
        for (double t = 0; t < kLongestSettle; t += step) {
            double slope = (displacement(t + 1e-4) - displacement(t)) / 1e-4;
            // A strong initial velocity can carry the displacement through 0 while still moving,
            // so the speed, scaled by omega, must be small too.
            if (std::abs(displacement(t)) < kSettleThreshold && std::abs(slope) / omega < kSettleThreshold) return t;
        }
        return kLongestSettle;
    }
};

}  // namespace

Animation Animation::timingCurve(double c0x, double c0y, double c1x, double c1y, double duration) {
    Animation a;
    a.kind_ = Kind::curve;
    a.duration_ = cleanDuration(duration);
    a.p1x_ = std::clamp(c0x, 0.0, 1.0);
    a.p1y_ = c0y;
    a.p2x_ = std::clamp(c1x, 0.0, 1.0);
    a.p2y_ = c1y;
    return a;
}

// With these points x and y are the same polynomial in s, so y equals x.
Animation Animation::linear(double duration) { return timingCurve(0, 0, 1, 1, duration); }
Animation Animation::easeIn(double duration) { return timingCurve(0.42, 0, 1, 1, duration); }
Animation Animation::easeOut(double duration) { return timingCurve(0, 0, 0.58, 1, duration); }
Animation Animation::easeInOut(double duration) { return timingCurve(0.42, 0, 0.58, 1, duration); }
Animation Animation::defaultAnimation() { return easeInOut(kDefaultDuration); }

Animation Animation::spring(double response, double dampingFraction, double /*blendDuration*/) {
    if (!(response > 0) || !std::isfinite(response)) return linear(0);
    double omega = 2 * std::numbers::pi / response;
    return interpolatingSpring(1, omega * omega, 4 * std::numbers::pi * std::max(0.0, dampingFraction) / response, 0);
}

Animation Animation::interpolatingSpring(double mass, double stiffness, double damping, double initialVelocity) {
    if (!(mass > 0) || !(stiffness > 0) || !std::isfinite(mass) || !std::isfinite(stiffness)) return linear(0);
    Animation a;
    a.kind_ = Kind::spring;
    a.mass_ = mass;
    a.stiffness_ = stiffness;
    a.damping_ = std::isfinite(damping) ? std::max(0.0, damping) : 0;
    a.initialVelocity_ = std::isfinite(initialVelocity) ? initialVelocity : 0;
    double omega = std::sqrt(stiffness / mass);
    // The velocity changes sign because the displacement is 1 minus the progress. The damping
    // ratio must be computed as in runProgress, or the stored duration would not fit the motion.
    a.duration_ = SpringMotion{omega, a.damping_ / (2 * std::sqrt(stiffness * mass)), -a.initialVelocity_}.settleTime();
    return a;
}

Animation Animation::delay(double seconds) const {
    Animation a = *this;
    // Replaces an earlier delay rather than adding to it.
    a.delay_ = cleanDuration(seconds);
    return a;
}

Animation Animation::repeatForever(bool autoreverses) const {
    Animation a = *this;
    a.repeatForever_ = true;
    a.autoreverses_ = autoreverses;
    return a;
}

double Animation::runProgress(double t) const {
    if (t <= 0) return 0;
    if (kind_ == Kind::curve) {
        if (t >= duration_) return 1;
        return curveAt(p1x_, p1y_, p2x_, p2y_, t / duration_);
    }
    // Cuts off the small displacement still left, so the spring ends exactly on its target.
    if (t >= duration_) return 1;
    double omega = std::sqrt(stiffness_ / mass_);
    SpringMotion motion{omega, damping_ / (2 * std::sqrt(stiffness_ * mass_)), -initialVelocity_};
    return 1 - motion.displacement(t);
}

double Animation::progress(double elapsed) const {
    double t = elapsed - delay_;
    if (!(t > 0)) return 0;
    if (!repeatForever_) return runProgress(t);
    if (duration_ <= 0) return 1;
    // With duration 2 and autoreverses, t = 2.5 gives cycle 1 and within 0.5; the odd cycle runs
    // backwards, so the run is read at 1.5.
    double cycle = std::floor(t / duration_);
    double within = t - cycle * duration_;
    bool backwards = autoreverses_ && std::fmod(cycle, 2.0) == 1.0;
    return runProgress(backwards ? duration_ - within : within);
}

bool Animation::isFinished(double elapsed) const {
    if (repeatForever_) return false;
    return elapsed >= delay_ + duration_;
}

}  // namespace platform
