#pragma once

#include "core/CameraKit/Posing/Detection/Pose.hpp"

namespace ovrix {

// Angles are in degrees; coordinates are normalized, y up.
struct JointVector {
    double x;
    double y;
};

inline constexpr JointVector verticalVector{0, 1};
inline constexpr JointVector horizontalVector{1, 0};

// b − a.
JointVector getVector(const Pose::Landmark& from, const Pose::Landmark& to);
double radiansToDegrees(double radians);
// Folds an angle in [−180, 180] onto [−90, 90], so that a line and its reverse give the same magnitude.
double makeAcuteAngle(double angle);
// The signed angle turning u onto v, counter-clockwise positive, in (−180, 180]; 0 when either is zero.
double calculateAngle(JointVector u, JointVector v);
double calculateAcuteAngle(JointVector u, JointVector v);
// |reference − joint.x|.
double jointCenterOffsetX(const Pose::Landmark& joint, double reference);
// Whether the two joints' distances from the vertical line x = reference differ by less than threshold.
bool testJointHorizontalOffset(const Pose::Landmark& a, const Pose::Landmark& b, double reference,
                               double threshold);
// |a.y − b.y|.
double jointYDifference(const Pose::Landmark& a, const Pose::Landmark& b);
// joint.x − reference; positive when the joint lies to the right of it.
double jointPositionRelativeToX(const Pose::Landmark& joint, double reference);

}  // namespace ovrix
