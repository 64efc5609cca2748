/*
 * Computes where a person's joints are in the room from their height, stance, place and turn. The
 * constructor does all the work once: it poses a body of reference size, leans the upper part,
 * scales the whole, then turns it and moves it into the room. Later queries only read the stored
 * joints and the two body directions. Joints are array indices throughout, so the enum's order
 * governs every table here.
 */
#include "platform/sim/Skeleton.hpp"

#include <cmath>
#include <numbers>

namespace platform::sim {
namespace {

constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Body proportions of a 1.75 m adult, scaled by height. Body frame: x to the person's left, y up,
// z towards the person's back.
constexpr double referenceHeight = 1.75;
// Straight legs end at 0.93 - 0.43 - 0.42 = 0.08, so the ankles stand 8 cm above the floor at
// reference height.
constexpr double hipY = 0.93, hipHalfWidth = 0.10, thighLength = 0.43, shinLength = 0.42;
constexpr double shoulderY = 1.45, shoulderHalfWidth = 0.19, neckY = 1.48;
constexpr double upperArmLength = 0.30, forearmLength = 0.27;

int index(SkeletonJoint joint) { return static_cast<int>(joint); }

// Centre joints give false just as right ones do, so a caller must sort them out first, as
// facing() does through mirroredJoint().
bool isLeft(SkeletonJoint joint) {
    switch (joint) {
        case SkeletonJoint::leftEye: case SkeletonJoint::leftEar: case SkeletonJoint::leftShoulder:
        case SkeletonJoint::leftElbow: case SkeletonJoint::leftWrist: case SkeletonJoint::leftHip:
        case SkeletonJoint::leftKnee: case SkeletonJoint::leftAnkle:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string_view jointRawName(SkeletonJoint joint) {
    // Must follow the enum's order, since the joint's value is the index. A name too few would
    // still compile and leave the last one empty.
    static constexpr std::array<std::string_view, skeletonJointCount> names{
        "nose", "leftEye", "rightEye", "leftEar", "rightEar", "neck",
        "leftShoulder", "rightShoulder", "leftElbow", "rightElbow", "leftWrist", "rightWrist",
        "root", "leftHip", "rightHip", "leftKnee", "rightKnee", "leftAnkle", "rightAnkle"};
    return names[static_cast<std::size_t>(index(joint))];
}

// Applying it twice gives the joint back. A joint that is its own mirror is how facing()
// recognises the centre ones.
SkeletonJoint mirroredJoint(SkeletonJoint joint) {
    using J = SkeletonJoint;
    switch (joint) {
        case J::leftEye: return J::rightEye;
        case J::rightEye: return J::leftEye;
        case J::leftEar: return J::rightEar;
        case J::rightEar: return J::leftEar;
        case J::leftShoulder: return J::rightShoulder;
        case J::rightShoulder: return J::leftShoulder;
        case J::leftElbow: return J::rightElbow;
        case J::rightElbow: return J::leftElbow;
        case J::leftWrist: return J::rightWrist;
        case J::rightWrist: return J::leftWrist;
        case J::leftHip: return J::rightHip;
        case J::rightHip: return J::leftHip;
        case J::leftKnee: return J::rightKnee;
        case J::rightKnee: return J::leftKnee;
        case J::leftAnkle: return J::rightAnkle;
        case J::rightAnkle: return J::leftAnkle;
        default: return joint;
    }
}

Skeleton::Skeleton(const PersonState& person) : person_(person) {
    using J = SkeletonJoint;
    const double s = person.height / referenceHeight;
    std::array<Vector3, skeletonJointCount> body{};
    auto set = [&body](J joint, Vector3 v) { body[static_cast<std::size_t>(index(joint))] = v; };

    // Legs: each swings outward from its hip by the leg spread.
    const double leg = radians(person.legSpread);
    // Side 1 is the person's left, because x grows that way in the body frame.
    for (const double side : {1.0, -1.0}) {
        const Vector3 hip{side * hipHalfWidth, hipY, 0};
        // Zero spread points straight down. The hip keeps its height, so spreading lifts the
        // ankle: at 30 degrees it is 0.425 m out from the hip and about 0.19 m up instead of 0.08.
        const Vector3 out{side * std::sin(leg), -std::cos(leg), 0};
        const Vector3 knee = hip + out * thighLength;
        const Vector3 ankle = knee + out * shinLength;
        set(side > 0 ? J::leftHip : J::rightHip, hip);
        set(side > 0 ? J::leftKnee : J::rightKnee, knee);
        set(side > 0 ? J::leftAnkle : J::rightAnkle, ankle);
    }
    set(J::root, {0, hipY, 0});

    // Upper body, leaned sideways about the root afterwards.
    set(J::neck, {0, neckY, 0});
    const double arm = radians(person.armSpread);
    // The bend is added to the upper arm's angle, so a spread of 30 and a bend of 20 put the
    // forearm 50 degrees from vertical.
    const double forearm = radians(person.armSpread + person.elbowBend);
    for (const double side : {1.0, -1.0}) {
        const Vector3 shoulder{side * shoulderHalfWidth, shoulderY, 0};
        const Vector3 elbow = shoulder + Vector3{side * std::sin(arm), -std::cos(arm), 0} * upperArmLength;
        const Vector3 wrist = elbow + Vector3{side * std::sin(forearm), -std::cos(forearm), 0} * forearmLength;
        set(side > 0 ? J::leftShoulder : J::rightShoulder, shoulder);
        set(side > 0 ? J::leftElbow : J::rightElbow, elbow);
        set(side > 0 ? J::leftWrist : J::rightWrist, wrist);
    }
    set(J::nose, {0, 1.615, -0.105});
    set(J::leftEye, {0.032, 1.655, -0.085});
    set(J::rightEye, {-0.032, 1.655, -0.085});
    set(J::leftEar, {0.075, 1.635, 0});
    set(J::rightEar, {-0.075, 1.635, 0});

    const double lean = radians(person.lean);
    for (int i = 0; i < skeletonJointCount; ++i) {
        const auto joint = static_cast<J>(i);
        // The root and legs stay upright while everything above leans.
        const bool lower = joint == J::root || joint == J::leftHip || joint == J::rightHip ||
                           joint == J::leftKnee || joint == J::rightKnee || joint == J::leftAnkle ||
                           joint == J::rightAnkle;
        Vector3& p = body[static_cast<std::size_t>(i)];
        if (!lower) {
            // A positive lean tips towards the person's left. At 10 degrees the neck, 0.55 above
            // the root, moves to x = 0.096 and y = 1.472. This must precede the scaling, as hipY
            // is a length of the reference body.
            const double dx = p.x, dy = p.y - hipY;
            p.x = dx * std::cos(lean) + dy * std::sin(lean);
            p.y = hipY - dx * std::sin(lean) + dy * std::cos(lean);
        }
        p = p * s;
    }

    // Into the room: the body's back (+z) points away from the camera at turn 0, and its left (+x) to
    // the camera's right. Turning rotates about the vertical axis.
    const double turn = radians(person.turn);
    // At turn 0 the chest points to -z, at the camera; at 90 degrees it points to -x and the
    // person's left side faces the camera.
    const double c = std::cos(turn), sn = std::sin(turn);
    auto toRoom = [c, sn](Vector3 v) { return Vector3{c * v.x + sn * v.z, v.y, -sn * v.x + c * v.z}; };
    // Added after scaling, so a person's height does not alter their distance or offset.
    const Vector3 feet{person.lateralOffset, 0, person.distance};
    for (int i = 0; i < skeletonJointCount; ++i) {
        joints_[static_cast<std::size_t>(i)] = feet + toRoom(body[static_cast<std::size_t>(i)]);
    }
    // Directions are turned but not moved, and the lean does not affect them.
    forward_ = toRoom({0, 0, -1});
    leftward_ = toRoom({1, 0, 0});
}

double Skeleton::facing(SkeletonJoint joint, Vector3 viewer) const {
    const Vector3 towardViewer = (viewer - position(joint)).normalized();
    // The result is the cosine of the angle between this direction and the viewer's. With the
    // person turned 90 degrees, the left shoulder gives nearly 1 and the right nearly -1 for a
    // distant viewer at the camera's side. A viewer exactly at the joint gives 0.
    const Vector3 side = mirroredJoint(joint) == joint ? forward_ : (isLeft(joint) ? leftward_ : leftward_ * -1.0);
    return side.dot(towardViewer);
}

}  // namespace platform::sim
