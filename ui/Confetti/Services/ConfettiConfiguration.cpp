/*
 * Keeps one process-wide set of confetti defaults behind static getters and setters. Nothing is
 * locked, and a setter replaces the whole value.
 */
#include "ui/Confetti/Services/ConfettiConfiguration.hpp"

namespace ovrix {

ConfettiConfiguration& ConfettiConfiguration::shared() {
    static ConfettiConfiguration configuration;
    return configuration;
}

ConfettiAnimation ConfettiConfiguration::animation() { return shared().animation_; }
void ConfettiConfiguration::setAnimation(ConfettiAnimation animation) { shared().animation_ = animation; }
// The reference is to the live member, so a later setParticles changes what its holder sees; copy
// it to keep the old list.
const std::vector<ConfettiParticle>& ConfettiConfiguration::particles() { return shared().particles_; }
void ConfettiConfiguration::setParticles(std::vector<ConfettiParticle> particles) { shared().particles_ = std::move(particles); }
const ConfettiParticlesConfig& ConfettiConfiguration::particlesConfig() { return shared().particlesConfig_; }
void ConfettiConfiguration::setParticlesConfig(ConfettiParticlesConfig config) { shared().particlesConfig_ = std::move(config); }

}  // namespace ovrix
