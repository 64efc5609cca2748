#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/EmitterLayer.hpp"
#include "platform/ui/PlatformView.hpp"
#include "ui/Confetti/ConfettiDelegate.hpp"
#include "ui/Confetti/Models/ConfettiAnimation.hpp"
#include "ui/Confetti/Models/ConfettiParticle.hpp"
#include "ui/Confetti/Models/ConfettiParticlesConfig.hpp"

namespace ovrix {

// A transparent view that lets touches through and runs one confetti burst at a time on the
// platform's particle emitter: `startAnimating()` builds an emitter layer with one cell per colour
// and shape (colour-major order) emitting from just beyond the top or bottom edge;
// `stopAnimating()` ends the births and removes the layer once the last particles have had their
// lifetime. Its animation, shapes and parameters default, on first read, to ConfettiConfiguration's.
//
// Directions follow the emitter's convention: a longitude of 0 sends particles up the screen, 90°
// to the right, 180° down and 270° to the left. So `fullWidthToDown` (180°, a cone of 90°) falls
// and `fullWidthToUp` (0°) rises; the centre forms (90° and 270°, cones of 45°) fly to the right and
// to the left.
//
// Main thread only.
class ConfettiView : public platform::PlatformView {
public:
    ConfettiView();
    ConfettiView(ConfettiAnimation animation, std::vector<ConfettiParticle> particles);

    std::weak_ptr<ConfettiDelegate> delegate;

    ConfettiAnimation animation() const;
    void setAnimation(ConfettiAnimation animation) { animation_ = animation; }
    const std::vector<ConfettiParticle>& particles() const;
    void setParticles(std::vector<ConfettiParticle> particles) { particles_ = std::move(particles); }
    const ConfettiParticlesConfig& particlesConfig() const;
    void setParticlesConfig(ConfettiParticlesConfig config) { particlesConfig_ = std::move(config); }

    // True while a burst's layer is held and births (its lifetime is not 0).
    bool isReleasesParticles() const;
    // Starts a burst; while one is releasing it prints a line and does nothing else. The layer is
    // placed by the next layout pass.
    void startAnimating();
    // Ends the births at once. Animated: the particles in flight fall on and the layer is removed
    // (and the end told) the first cell's lifetime plus half a second later, or at once when the
    // burst has no cells. Not animated: removed at once.
    void stopAnimating(bool animatable = true);

    // The burst's layer while one is releasing (tests).
    std::shared_ptr<platform::EmitterLayer> emitterLayerForTesting() const { return emitterLayer_; }

protected:
    void layoutSubviews() override;

private:
    void commomInit();
    void updateEmitterPositionAndSize();
    platform::EmitterCell makeEmitterCell(const ConfettiParticle& particle, const platform::Color& color) const;
    double particleWidth() const;
    static double degressToRadians(double degrees);
    void sendEnd();

    std::shared_ptr<platform::EmitterLayer> emitterLayer_;
    mutable std::optional<ConfettiAnimation> animation_;
    mutable std::optional<std::vector<ConfettiParticle>> particles_;
    mutable std::optional<ConfettiParticlesConfig> particlesConfig_;
};

}  // namespace ovrix
