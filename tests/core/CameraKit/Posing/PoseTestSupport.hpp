/*
 * Builds poses and joint lists for the posing tests. A test starts from a ready-made list, changes
 * it with the editing helpers, and turns it into an observation, a pose or a joint map, all of
 * which go through the real Pose::make with the default theme. The lists are plain vectors of name
 * and point, so their order carries over into the observation and duplicates are possible.
 */
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "core/CameraKit/Posing/Approval/JointMap.hpp"
#include "core/CameraKit/Posing/Detection/Pose.hpp"

namespace ovrix::testing {

using platform::Point;
using platform::vision::HumanBodyPoseObservation;
using platform::vision::RecognizedPoint;
using Joints = std::vector<std::pair<JointName, Point>>;

inline PoseTheme defaultTheme() {
    return PoseTheme(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

// All joints share one confidence. The default of 1 clears the theme's threshold of 0.2, while a
// value such as 0.1 makes Pose drop the whole list.
inline HumanBodyPoseObservation observationOf(const Joints& joints, float confidence = 1.0f) {
    std::vector<RecognizedPoint> points;
    for (const auto& [name, location] : joints) points.push_back({name.rawValue(), location, confidence});
    return HumanBodyPoseObservation(std::move(points));
}

// The result of make is dereferenced unchecked, so at least one joint must have finite
// coordinates; a list that yields no pose must call Pose::make directly.
inline Pose poseOf(const Joints& joints, platform::Size size = {720, 1280}) {
    return *Pose::make(observationOf(joints), size, defaultTheme());
}

inline JointMap jointMapOf(const Joints& joints) { return JointMap(poseOf(joints).landmarks()); }

// Works on a copy, so the caller's list keeps its entry. Duplicates of the name go too, and an
// absent name changes nothing.
inline Joints without(Joints joints, const JointName& name) {
    std::erase_if(joints, [&](const auto& entry) { return entry.first == name; });
    return joints;
}

inline Joints with(Joints joints, const JointName& name, Point location) {
    // Replaces the first entry in place, which keeps the joint order; a name that is not in the
    // list goes to the end.
    for (auto& entry : joints) {
        if (entry.first == name) {
            entry.second = location;
            return joints;
        }
    }
    joints.emplace_back(name, location);
    return joints;
}

// The reference points into the vector, and a missing joint is appended at {0, 0}, which may
// reallocate. Do not hold one result across a call that might append.
inline Point& at(Joints& joints, const JointName& name) {
    for (auto& entry : joints) {
        if (entry.first == name) return entry.second;
    }
    joints.emplace_back(name, Point{});
    return joints.back().second;
}

// A person framed well for the positioning step.
inline Joints framedJoints() {
    // Values sit inside the approver's limits: head 0.80, root 0.5, lowest ankle 0.15, hips even
    // about 0.5. Moving one joint therefore breaks one rule at a time.
    return {
        {JointName::nose, {0.5, 0.80}},          {JointName::leftEye, {0.48, 0.79}},
        {JointName::rightEye, {0.52, 0.79}},     {JointName::leftEar, {0.46, 0.78}},
        {JointName::rightEar, {0.54, 0.78}},     {JointName::neck, {0.5, 0.72}},
        {JointName::leftShoulder, {0.42, 0.70}}, {JointName::rightShoulder, {0.58, 0.70}},
        {JointName::leftElbow, {0.37, 0.58}},    {JointName::rightElbow, {0.63, 0.58}},
        {JointName::leftWrist, {0.35, 0.45}},    {JointName::rightWrist, {0.65, 0.45}},
        {JointName::root, {0.5, 0.5}},           {JointName::leftHip, {0.45, 0.5}},
        {JointName::rightHip, {0.55, 0.5}},      {JointName::leftKnee, {0.44, 0.32}},
        {JointName::rightKnee, {0.56, 0.32}},    {JointName::leftAnkle, {0.45, 0.15}},
        {JointName::rightAnkle, {0.55, 0.15}},
    };
}

// The scan stance: upper arms 35° from the vertical, forearms further out and lower, thighs 30° from
// the vertical, every pair mirrored about x = 0.5.
inline Joints stanceJoints() {
    const double deg = std::numbers::pi / 180;
    auto mirrored = [](Point p) { return Point{1 - p.x, p.y}; };
    const Point leftShoulder{0.42, 0.74};
    // The angle is measured from straight down, so sine moves the joint outwards and cosine lowers
    // it: 0.42 - 0.069 gives x 0.351 and 0.74 - 0.098 gives y 0.642. Angles hold in normalized
    // units, not in pixels of a tall frame.
    const Point leftElbow{leftShoulder.x - 0.12 * std::sin(35 * deg), leftShoulder.y - 0.12 * std::cos(35 * deg)};
    const Point leftWrist{leftElbow.x - 0.12 * std::sin(45 * deg), leftElbow.y - 0.12 * std::cos(45 * deg)};
    const Point root{0.5, 0.5};
    // The thigh starts at the root, not at the hip: the knee lands at about {0.4, 0.327}.
    const Point leftKnee{root.x - 0.2 * std::sin(30 * deg), root.y - 0.2 * std::cos(30 * deg)};
    return {
        {JointName::nose, {0.5, 0.82}},
        {JointName::neck, {0.5, 0.75}},
        {JointName::leftShoulder, leftShoulder},
        {JointName::rightShoulder, mirrored(leftShoulder)},
        {JointName::leftElbow, leftElbow},
        {JointName::rightElbow, mirrored(leftElbow)},
        {JointName::leftWrist, leftWrist},
        {JointName::rightWrist, mirrored(leftWrist)},
        {JointName::root, root},
        {JointName::leftHip, {0.45, 0.5}},
        {JointName::rightHip, {0.55, 0.5}},
        {JointName::leftKnee, leftKnee},
        {JointName::rightKnee, mirrored(leftKnee)},
        {JointName::leftAnkle, {0.35, 0.15}},
        {JointName::rightAnkle, {0.65, 0.15}},
    };
}

// Moves the joint by a few units in the last place until `measure` gives `target` exactly, so that a
// case sits exactly on a threshold. False (joint unchanged) when no nearby position does.
inline bool nudgeUntilExact(Point& joint, const std::function<double()>& measure, double target) {
    // Candidates are written into the joint itself, so measure must read that same object, for
    // example through a reference, and not a copy.
    const Point start = joint;
    for (int dy = 0; dy <= 64; ++dy) {
        for (int dx = 0; dx <= 64; ++dx) {
            for (int sx : {1, -1}) {
                for (int sy : {1, -1}) {
                    joint = start;
                    // The 10 only gives the direction; each call moves one representable double.
                    // This holds for coordinates between -10 and 10.
                    for (int i = 0; i < dx; ++i) joint.x = std::nextafter(joint.x, sx * 10.0);
                    for (int i = 0; i < dy; ++i) joint.y = std::nextafter(joint.y, sy * 10.0);
                    // Exact equality is the point here, so a tolerance would defeat the helper. A
                    // NaN measure never matches.
                    if (measure() == target) return true;
                }
            }
        }
    }
    joint = start;
    return false;
}

}  // namespace ovrix::testing
