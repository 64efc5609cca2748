/*
 * Small helpers on landmark positions from which the approvers build their rules. Vectors between
 * joints go through calculateAngle, and the result can be folded so that the direction along a
 * line stops mattering.
 */
#include "core/CameraKit/Posing/Approval/JointGeometry.hpp"

#include <cmath>
#include <numbers>

namespace ovrix {

JointVector getVector(const Pose::Landmark& from, const Pose::Landmark& to) {
    return {to.location().x - from.location().x, to.location().y - from.location().y};
}

double radiansToDegrees(double radians) {
    constexpr double degreesPerRadian = 180.0 / std::numbers::pi;
    return radians * degreesPerRadian;
}

// 170 becomes 10 and −170 becomes −10, while ±90 stay as they are.
double makeAcuteAngle(double angle) {
    if (angle > 90) return 180 - angle;
    if (angle < -90) return -180 - angle;
    return angle;
}

double calculateAngle(JointVector u, JointVector v) {
    // atan2 of signed zeros can give ±180; a zero vector makes no angle with anything.
    if ((u.x == 0 && u.y == 0) || (v.x == 0 && v.y == 0)) return 0;
    // Cross product against dot product, so neither vector needs unit length. From up (0, 1) to
    // right (1, 0) this is atan2(−1, 0), or −90: clockwise.
    return radiansToDegrees(std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y));
}

double calculateAcuteAngle(JointVector u, JointVector v) { return makeAcuteAngle(calculateAngle(u, v)); }

double jointCenterOffsetX(const Pose::Landmark& joint, double reference) {
    return std::abs(reference - joint.location().x);
}

bool testJointHorizontalOffset(const Pose::Landmark& a, const Pose::Landmark& b, double reference,
                               double threshold) {
    // With reference 0.5, joints at 0.3 and 0.72 lie 0.2 and 0.22 away and differ by 0.02. Which
    // side each lies on is not looked at.
    return std::abs(jointCenterOffsetX(a, reference) - jointCenterOffsetX(b, reference)) < threshold;
}

double jointYDifference(const Pose::Landmark& a, const Pose::Landmark& b) {
    return std::abs(a.location().y - b.location().y);
}

double jointPositionRelativeToX(const Pose::Landmark& joint, double reference) {
    return joint.location().x - reference;
}

}  // namespace ovrix
