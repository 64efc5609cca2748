#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/Binding.hpp"
#include "platform/ui/PlatformView.hpp"
#include "platform/ui/ViewRepresentable.hpp"
#include "ui/Confetti/Models/ConfettiAnimation.hpp"
#include "ui/Confetti/Models/ConfettiParticle.hpp"
#include "ui/Confetti/Models/ConfettiParticlesConfig.hpp"

namespace ovrix {

// The classic view behind a screen's confetti modifier: it plays the presenter's confetti while the
// screen's flag is raised and writes the flag back to false when its run ends. Clear, and lets
// touches through.
//
// A run's stops (its timer, a lowered flag, the screen going away) end only the burst that run
// started, and a timer of an earlier run does nothing to a later one. When the screen goes away
// during a run, its burst is stopped.
class ConfettiUnderlyingView : public platform::PlatformView {
public:
    explicit ConfettiUnderlyingView(platform::Binding<bool> isPresented);
    // Bound to a flag of its own that stays false.
    ConfettiUnderlyingView() : ConfettiUnderlyingView(platform::Binding<bool>::constant(false)) {}
    ~ConfettiUnderlyingView() override;

    platform::Binding<bool> isPresented;
    ConfettiAnimation animation = ConfettiAnimation::centerWidthToDown;
    std::vector<ConfettiParticle> particles;
    std::optional<double> duration;
    ConfettiParticlesConfig particleConfig = ConfettiParticlesConfig::defaultValue();
    bool isReleasesParticles = false;

    // Writes `particleConfig` into ConfettiConfiguration and starts the presenter's burst in this
    // view's window (else the key window); with a duration, stops after it.
    void play();
    // Stops this run's burst and writes false into the flag.
    void stop();
    // The screen is gone: a burst of its run stops (the flag is not written).
    void tearDown();

private:
    std::uint64_t burst_ = 0;  // the presenter's burst this run started, 0 for none
    std::uint64_t run_ = 0;    // counts plays, so a timer knows whether its run is still on
};

// Stands behind a view carrying the confetti modifier; it shows nothing and exists to be updated.
// Each update copies its values and the environment's particle parameters into the underlying view,
// then plays when the flag is raised and nothing plays, or stops when the flag is lowered during a run.
struct ConfettiPlaceholderView : platform::ViewRepresentable<ConfettiPlaceholderView, ConfettiUnderlyingView> {
    using UnderlyingView = ConfettiUnderlyingView;

    platform::Binding<bool> isPresented;
    ConfettiAnimation animation;
    std::vector<ConfettiParticle> particles;
    std::optional<double> duration;

    ConfettiPlaceholderView(platform::Binding<bool> isPresented, ConfettiAnimation animation,
                            std::vector<ConfettiParticle> particles, std::optional<double> duration)
        : isPresented(std::move(isPresented)), animation(animation), particles(std::move(particles)), duration(duration) {}

    std::shared_ptr<UnderlyingView> makeView(Context& context) const;
    void updateView(UnderlyingView& view, Context& context) const;
    void unmount(platform::Node& node) const override;
};

}  // namespace ovrix
