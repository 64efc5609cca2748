#pragma once

namespace platform::vision {

// The body parts that the vision service groups joints into (the ones the framework uses).
enum class JointsGroupName { torso, leftArm, rightArm, leftLeg, rightLeg };

}  // namespace platform::vision
