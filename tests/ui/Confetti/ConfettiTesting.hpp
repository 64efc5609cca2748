#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/EmitterLayer.hpp"
#include "testing/confetti/SharedConfetti.hpp"
#include "ui/Confetti/ConfettiView.hpp"
#include "ui/Confetti/Services/Confetti.hpp"
#include "ui/Confetti/Services/ConfettiConfiguration.hpp"
#include "ui/Theme/ColorTokens.hpp"

namespace ovrix::testing {

// The root view's burst: four named colours, six shapes, 100 a second in all.
inline ConfettiParticlesConfig rootViewParticles() {
    ConfettiParticlesConfig config;
    config.velocity = 600;
    config.velocityRange = 200;
    config.birthRate = 100;
    config.spin = 4;
    config.colors = {ColorTokens::ovrixRed(), ColorTokens::ovrixYellow(), ColorTokens::ovrixBlue(), ColorTokens::ovrixGreen()};
    return config;
}

inline std::vector<ConfettiParticle> allShapes() {
    return {ConfettiParticle::arc(),    ConfettiParticle::star(),     ConfettiParticle::heart(),
            ConfettiParticle::circle(), ConfettiParticle::triangle(), ConfettiParticle::polygon()};
}

// The emitter layers a view holds in its layer tree.
inline std::vector<std::shared_ptr<platform::EmitterLayer>> emitterLayers(ConfettiView& view) {
    std::vector<std::shared_ptr<platform::EmitterLayer>> out;
    for (const auto& layer : view.layer().sublayers()) {
        if (auto emitter = std::dynamic_pointer_cast<platform::EmitterLayer>(layer)) out.push_back(emitter);
    }
    return out;
}

// A test on the manual clock that leaves the process-wide presenter and configuration as it found
// them: idle, out of any window, without layers.
class ConfettiTest : public ::testing::Test {
protected:
    void TearDown() override {
        SharedConfetti::reset();
        ConfettiConfiguration::setParticlesConfig(ConfettiParticlesConfig());
    }

    platform::ManualClock clock;
};

}  // namespace ovrix::testing
