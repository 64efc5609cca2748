#pragma once

#include <vector>

#include "ui/Confetti/Models/ConfettiAnimation.hpp"
#include "ui/Confetti/Models/ConfettiParticle.hpp"
#include "ui/Confetti/Models/ConfettiParticlesConfig.hpp"

namespace ovrix {

// The process-wide confetti defaults that an emitter view takes when it is given none of its own:
// at first `fullWidthToDown`, [arc] and ConfettiParticlesConfig(). Read and written on the main
// thread.
class ConfettiConfiguration {
public:
    static ConfettiAnimation animation();
    static void setAnimation(ConfettiAnimation animation);
    static const std::vector<ConfettiParticle>& particles();
    static void setParticles(std::vector<ConfettiParticle> particles);
    static const ConfettiParticlesConfig& particlesConfig();
    static void setParticlesConfig(ConfettiParticlesConfig config);

private:
    ConfettiConfiguration() = default;
    static ConfettiConfiguration& shared();

    ConfettiAnimation animation_ = ConfettiAnimation::fullWidthToDown;
    std::vector<ConfettiParticle> particles_{ConfettiParticle::arc()};
    ConfettiParticlesConfig particlesConfig_;
};

}  // namespace ovrix
