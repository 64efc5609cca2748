#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/graphics/Color.hpp"
#include "platform/sim/PersonState.hpp"
#include "platform/sim/Vector3.hpp"

namespace platform::sim {

// How a value moves from one keyframe to the next.
enum class Interpolation {
    linear,
    smooth,  // eases in and out
    hold,    // keeps the keyframe's value until the next keyframe
};

template <class T>
struct Keyframe {
    double time = 0;  // seconds from the start of the scene
    T value{};
    Interpolation interpolation = Interpolation::linear;  // towards the next keyframe
};

inline double blend(double a, double b, double f) { return a + (b - a) * f; }
inline Vector3 blend(Vector3 a, Vector3 b, double f) { return {blend(a.x, b.x, f), blend(a.y, b.y, f), blend(a.z, b.z, f)}; }
inline platform::Color blend(platform::Color a, platform::Color b, double f) {
    return {blend(a.red, b.red, f), blend(a.green, b.green, f), blend(a.blue, b.blue, f), blend(a.alpha, b.alpha, f)};
}
inline bool blend(bool a, bool, double) { return a; }
inline PersonState blend(const PersonState& a, const PersonState& b, double f) {
    PersonState out = a;
    out.distance = blend(a.distance, b.distance, f);
    out.lateralOffset = blend(a.lateralOffset, b.lateralOffset, f);
    out.height = blend(a.height, b.height, f);
    out.turn = blend(a.turn, b.turn, f);
    out.armSpread = blend(a.armSpread, b.armSpread, f);
    out.legSpread = blend(a.legSpread, b.legSpread, f);
    out.lean = blend(a.lean, b.lean, f);
    out.elbowBend = blend(a.elbowBend, b.elbowBend, f);
    out.shirt = blend(a.shirt, b.shirt, f);
    out.trousers = blend(a.trousers, b.trousers, f);
    return out;
}

// Keyframes of one value, sorted by time. Before the first keyframe the value is the first one's,
// after the last the last one's.
template <class T>
class Track {
public:
    Track() = default;
    explicit Track(std::vector<Keyframe<T>> keyframes) : keyframes_(std::move(keyframes)) {
        std::stable_sort(keyframes_.begin(), keyframes_.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    // A value that never changes.
    static Track constant(T value) { return Track({Keyframe<T>{0, std::move(value)}}); }

    bool empty() const { return keyframes_.empty(); }
    const std::vector<Keyframe<T>>& keyframes() const { return keyframes_; }
    double endTime() const { return keyframes_.empty() ? 0 : keyframes_.back().time; }

    // No value for an empty track.
    std::optional<T> valueAt(double time) const {
        if (keyframes_.empty()) return std::nullopt;
        if (!(time > keyframes_.front().time)) return keyframes_.front().value;
        for (std::size_t i = 1; i < keyframes_.size(); ++i) {
            const auto& next = keyframes_[i];
            if (time >= next.time) continue;
            const auto& from = keyframes_[i - 1];
            if (from.interpolation == Interpolation::hold || next.time <= from.time) return from.value;
            double f = (time - from.time) / (next.time - from.time);
            if (from.interpolation == Interpolation::smooth) f = f * f * (3 - 2 * f);
            return blend(from.value, next.value, f);
        }
        return keyframes_.back().value;
    }

private:
    std::vector<Keyframe<T>> keyframes_;
};

}  // namespace platform::sim
