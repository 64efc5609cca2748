#pragma once

#include <string>

#include "platform/dispatch/Clock.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/Color.hpp"

namespace platform {

// Media time: seconds on the current clock (the manual clock in tests), monotonic.
TimeInterval currentMediaTime();

// One kind of particle an emitter layer births. A value "x" with a range "xRange" gives each particle
// a value drawn evenly from [x − xRange, x + xRange].
//
// Directions: `emissionLongitude` is measured from straight up, turning clockwise on screen, so 0 goes
// up, π/2 to the right, π down and 3π/2 to the left. Each particle leaves within a cone of total
// aperture `emissionRange` centred on the longitude. Particles move in straight lines (no acceleration).
struct EmitterCell {
    std::string name;
    float birthRate = 0;          // particles per second
    float lifetime = 0;           // seconds
    float lifetimeRange = 0;
    double velocity = 0;          // points per second
    double velocityRange = 0;
    double emissionLongitude = 0; // radians
    double emissionRange = 0;     // radians
    double spin = 0;              // radians per second, clockwise
    double spinRange = 0;
    double scale = 1;
    double scaleRange = 0;
    double scaleSpeed = 0;        // change of scale per second; a particle never shrinks below 0
    // Pixels of `contents` per point: a particle is (contents pixels ÷ contentsScale × scale) points.
    double contentsScale = 1;
    // Multiplies the contents channel by channel: white leaves them as they are, another colour tints
    // them and keeps their shading, its alpha fades them.
    Color color = Color::white();
    // Without contents a particle is invisible (it still moves and counts).
    Bitmap contents;
    // Media time before which the cell births nothing.
    TimeInterval beginTime = 0;
};

}  // namespace platform
