#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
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
    Keyframe() = default;
    Keyframe(double at, T v, Interpolation towardsNext = Interpolation::linear, std::string cueName = {})
        : time(at), value(std::move(v)), interpolation(towardsNext), cue(std::move(cueName)) {}

    double time = 0;  // seconds from the start of the scene, or from the cue when there is one
    T value{};
    Interpolation interpolation = Interpolation::linear;  // towards the next keyframe
    // Words the phone says: the keyframe comes `time` seconds after the phone is first given something
    // to say that contains them. Empty: the keyframe is at a fixed time.
    std::string cue;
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

// Keyframes of one value, in time order. Before the first keyframe the value is the first one's,
// after the last the last one's. A keyframe with a cue waits for it: until its time is known
// (resolved()), it and every keyframe after it lie in the future, and the value before holds.
template <class T>
class Track {
public:
    Track() = default;
    // Keyframes at fixed times are sorted; a track with cues keeps the order given, since its times
    // count from different moments.
    explicit Track(std::vector<Keyframe<T>> keyframes) : keyframes_(std::move(keyframes)) {
        if (std::none_of(keyframes_.begin(), keyframes_.end(), [](const auto& k) { return !k.cue.empty(); })) {
            std::stable_sort(keyframes_.begin(), keyframes_.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; });
        }
    }
    // A value that never changes.
    static Track constant(T value) { return Track({Keyframe<T>{0, std::move(value)}}); }

    bool empty() const { return keyframes_.empty(); }
    const std::vector<Keyframe<T>>& keyframes() const { return keyframes_; }
    double endTime() const { return keyframes_.empty() ? 0 : keyframes_.back().time; }

    // The track with every cue's keyframes put at fixed times: `heardAt(cue)` is the scene time the
    // cue was first heard, or none. A keyframe never comes before the one before it; one whose cue
    // has not been heard stays waiting.
    Track resolved(const std::function<std::optional<double>(const std::string&)>& heardAt) const {
        Track out;
        double previous = -std::numeric_limits<double>::infinity();
        for (Keyframe<T> keyframe : keyframes_) {
            if (!keyframe.cue.empty()) {
                const auto heard = heardAt(keyframe.cue);
                keyframe.time = heard ? *heard + keyframe.time : std::numeric_limits<double>::infinity();
                keyframe.cue.clear();
            }
            keyframe.time = previous = std::max(previous, keyframe.time);
            out.keyframes_.push_back(std::move(keyframe));
        }
        return out;
    }

    // No value for an empty track.
    std::optional<T> valueAt(double time) const {
        if (keyframes_.empty()) return std::nullopt;
        if (!(time > timeOf(keyframes_.front()))) return keyframes_.front().value;
        for (std::size_t i = 1; i < keyframes_.size(); ++i) {
            const auto& next = keyframes_[i];
            if (time >= timeOf(next)) continue;
            const auto& from = keyframes_[i - 1];
            // A keyframe still waiting for its cue is never reached.
            if (from.interpolation == Interpolation::hold || !std::isfinite(timeOf(next)) || next.time <= from.time) {
                return from.value;
            }
            double f = (time - from.time) / (next.time - from.time);
            if (from.interpolation == Interpolation::smooth) f = f * f * (3 - 2 * f);
            return blend(from.value, next.value, f);
        }
        return keyframes_.back().value;
    }

private:
    static double timeOf(const Keyframe<T>& keyframe) {
        return keyframe.cue.empty() ? keyframe.time : std::numeric_limits<double>::infinity();
    }

    std::vector<Keyframe<T>> keyframes_;
};

}  // namespace platform::sim
