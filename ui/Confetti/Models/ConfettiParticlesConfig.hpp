#pragma once

#include <vector>

#include "platform/graphics/Color.hpp"

namespace ovrix {

// The emitter-cell parameters of a confetti burst. A value; `ConfettiParticlesConfig()` and
// designated fields (`ConfettiParticlesConfig{.birthRate = 100}`) start from the same defaults.
// It is also the key of the environment value the confetti modifier reads.
struct ConfettiParticlesConfig {
    // Tint each cell's image with its colour (and set the cell's colour); else images keep theirs.
    bool colored = true;
    // One group of cells per colour.
    std::vector<platform::Color> colors = {platform::Color::systemRed(),    platform::Color::systemPink(),
                                           platform::Color::systemYellow(), platform::Color::systemTeal(),
                                           platform::Color::systemBlue(),   platform::Color::systemGreen()};
    // Particles per second of the whole emitter, shared evenly by its cells.
    float birthRate = 24;
    // Seconds a particle lives; a stopped emitter is removed half a second after.
    float lifetime = 14;
    double velocity = 180;
    double velocityRange = 40;
    double spin = 1.75;
    double spinRange = 2;
    // Particle image width as a fraction of the screen's shorter side.
    double particleSideSizeFactor = 0.03;
    // The cells' contents scale is its inverse.
    double contentsScale = 0.5;
    double scaleRange = 1.0;
    // Negative: particles shrink.
    double scaleSpeed = -0.05;

    // The environment's default.
    static ConfettiParticlesConfig defaultValue() { return {}; }
};

}  // namespace ovrix
