#pragma once
#include <memory>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/Gesture.hpp"

namespace platform {

// `count` taps in a row. A tap is a touch that lifts within `movementTolerance` of where it went
// down; the next tap of a series must go down within `maximumInterval` seconds (on the current
// clock) of the previous lift and within `maximumDistance` of the previous tap.
class OVRIX_API TapGesture : public GestureBody {
public:
    static constexpr double movementTolerance = 10;
    static constexpr TimeInterval maximumInterval = 0.35;
    static constexpr double maximumDistance = 40;

    explicit TapGesture(int taps = 1) : count(taps) {}
    // Runs when the last tap of the series lifts.
    TapGesture onEnded(Closure<void()> action) const;

    std::unique_ptr<GestureRecognizer> makeRecognizer() const override;
    void fireEnded() const;

    int count;

private:
    std::vector<Closure<void()>> ended_;
};

}  // namespace platform
