#pragma once

#include <string>

#include "platform/graphics/Color.hpp"

namespace platform::sim {

// Where one person stands and how they hold themselves, in the room in front of the camera.
// Lengths in metres, angles in degrees.
struct PersonState {
    double distance = 2.5;        // from the camera to the person's feet, along the floor
    double lateralOffset = 0;     // sideways, positive to the right of the camera's (unmirrored) view
    double height = 1.75;         // standing height
    double turn = 0;              // about the vertical axis; 0 faces the camera, 180 shows the back
    double armSpread = 10;        // upper arms from hanging straight down (0) to horizontal (90)
    double legSpread = 3;         // each leg from vertical, outward
    double lean = 0;              // upper body tilted sideways about the hips, towards the person's left
    double elbowBend = 10;        // forearm bent further outward than the upper arm
    platform::Color shirt = platform::Color::rgb8(52, 104, 170);
    platform::Color trousers = platform::Color::rgb8(48, 52, 64);

    bool operator==(const PersonState&) const = default;
};

}  // namespace platform::sim
