/*
 * Builds poses from what the vision service found in one frame. Pose::from copies the theme once
 * and hands each observation to Pose::make, which filters the joints through Landmark::make,
 * measures their bounding box and links them by the jointPairs table. The pose, its landmarks and
 * its connections share that one theme through a shared pointer, so none of them depends on the
 * caller's object.
 */
#include "core/CameraKit/Posing/Detection/Pose.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace ovrix {

using platform::vision::HumanBodyPoseObservation;
using platform::vision::RecognizedPoint;

// buildConnections walks this table in order, so the order is also the paint order: torso segments
// come last and lie over the limbs. Within a row the first joint is where the overlay's gradient
// starts. Each joint here has to be a known one, because its index is used unchecked.
const std::array<Pose::JointPair, 13> Pose::jointPairs{{
    {JointName::leftShoulder, JointName::leftElbow, JointsGroupName::leftArm},
    {JointName::leftElbow, JointName::leftWrist, JointsGroupName::leftArm},
    {JointName::leftHip, JointName::leftKnee, JointsGroupName::leftLeg},
    {JointName::leftKnee, JointName::leftAnkle, JointsGroupName::leftLeg},
    {JointName::rightShoulder, JointName::rightElbow, JointsGroupName::rightArm},
    {JointName::rightElbow, JointName::rightWrist, JointsGroupName::rightArm},
    {JointName::rightHip, JointName::rightKnee, JointsGroupName::rightLeg},
    {JointName::rightKnee, JointName::rightAnkle, JointsGroupName::rightLeg},
    {JointName::leftShoulder, JointName::neck, JointsGroupName::torso},
    {JointName::rightShoulder, JointName::neck, JointsGroupName::torso},
    {JointName::leftShoulder, JointName::leftHip, JointsGroupName::torso},
    {JointName::rightShoulder, JointName::rightHip, JointsGroupName::torso},
    {JointName::leftHip, JointName::rightHip, JointsGroupName::torso},
}};

Pose::Landmark::Landmark(JointName name, platform::Point location, std::shared_ptr<const PoseTheme> theme)
    : name_(std::move(name)), location_(location), theme_(std::move(theme)) {}

// Dereferences the theme at once, so the pointer must not be null. A confidence equal to the
// threshold is kept.
std::optional<Pose::Landmark> Pose::Landmark::make(const RecognizedPoint& point,
                                                   std::shared_ptr<const PoseTheme> theme) {
    // A NaN confidence fails the comparison and so yields no landmark.
    if (!(point.confidence >= theme->pointThreshold)) return std::nullopt;
    // A location that is not finite could be neither judged nor written; treat it as not recognized.
    if (!std::isfinite(point.location.x) || !std::isfinite(point.location.y)) return std::nullopt;
    return Landmark(JointName(point.identifier), point.location, std::move(theme));
}

std::optional<Pose::Landmark> Pose::Landmark::make(const RecognizedPoint& point, const PoseTheme& theme) {
    return make(point, std::make_shared<const PoseTheme>(theme));
}

Pose::Connection::Connection(platform::Point point1, platform::Point point2, JointsGroupName group,
                             std::shared_ptr<const PoseTheme> theme)
    : point1_(point1), point2_(point2), group_(group), theme_(std::move(theme)) {}

Pose::Connection::Connection(platform::Point point1, platform::Point point2, JointsGroupName group,
                             const PoseTheme& theme)
    : Connection(point1, point2, group, std::make_shared<const PoseTheme>(theme)) {}

Pose::Pose(std::vector<Landmark> landmarks, std::shared_ptr<const platform::vision::KeypointsMultiArray> multiArray,
           double area, std::shared_ptr<const PoseTheme> theme, platform::Size size)
    : landmarks_(std::move(landmarks)),
      multiArray_(std::move(multiArray)),
      area_(area),
      theme_(std::move(theme)),
      size_(size) {}

std::optional<std::vector<Pose>> Pose::from(const Observations& observations, platform::Size size,
                                            const PoseTheme& theme) {
    if (!observations) return std::nullopt;
    auto sharedTheme = std::make_shared<const PoseTheme>(theme);
    std::vector<Pose> poses;
    poses.reserve(observations->size());
    for (const auto& observation : *observations) {
        // A dropped observation leaves no gap: with the second of three dropped, the third becomes
        // index 1, so an index here need not match the observation's.
        if (auto pose = make(observation, size, sharedTheme)) poses.push_back(std::move(*pose));
    }
    return poses;
}

std::optional<Pose> Pose::make(const HumanBodyPoseObservation& observation, platform::Size size,
                               std::shared_ptr<const PoseTheme> theme) {
    std::vector<Landmark> landmarks;
    landmarks.reserve(observation.availableJointNames().size());
    for (const auto& name : observation.availableJointNames()) {
        // The try sits inside the loop so that a joint that throws costs only itself and the
        // remaining joints are still read.
        try {
            if (auto landmark = Landmark::make(observation.recognizedPoint(name), theme)) {
                landmarks.push_back(std::move(*landmark));
            }
        } catch (const std::exception&) {
            // A joint the service cannot give is left out.
        }
    }
    if (landmarks.empty()) return std::nullopt;

    // Has to come before the landmarks are moved into the pose below.
    const double area = areaEstimateOfLandmarks(landmarks);
    std::shared_ptr<const platform::vision::KeypointsMultiArray> multiArray;
    try {
        multiArray = observation.keypointsMultiArray();
    } catch (const std::exception&) {
        // The pose is kept without the array, so users of multiArray() must expect null.
        multiArray = nullptr;
    }
    Pose pose(std::move(landmarks), std::move(multiArray), area, std::move(theme), size);
    pose.buildConnections();
    return pose;
}

std::optional<Pose> Pose::make(const HumanBodyPoseObservation& observation, platform::Size size,
                               const PoseTheme& theme) {
    return make(observation, size, std::make_shared<const PoseTheme>(theme));
}

// The result is a fraction of the frame, not pixels. Joints at (0.2, 0.1), (0.6, 0.1) and (0.4,
// 0.9) span 0.4 by 0.8 and give 0.32. A single joint, or joints on one horizontal or vertical
// line, give 0.
double Pose::areaEstimateOfLandmarks(const std::vector<Landmark>& landmarks) {
    if (landmarks.empty()) return 0;
    double minX = landmarks.front().location().x, maxX = minX;
    double minY = landmarks.front().location().y, maxY = minY;
    for (const auto& landmark : landmarks) {
        const auto location = landmark.location();
        minX = std::min(minX, location.x);
        maxX = std::max(maxX, location.x);
        minY = std::min(minY, location.y);
        maxY = std::max(maxY, location.y);
    }
    return (maxX - minX) * (maxY - minY);
}

void Pose::buildConnections() {
    if (connections) return;
    // Created before any segment is found, so a pose with no complete pair ends up with an empty
    // list and a second call returns early.
    connections.emplace();
    // Later landmarks of the same name replace earlier ones, as in a dictionary.
    std::array<std::optional<platform::Point>, JointName::knownCount> locations;
    for (const auto& landmark : landmarks_) {
        if (landmark.name().isKnown()) {
            locations[static_cast<std::size_t>(landmark.name().knownIndex())] = landmark.location();
        }
    }
    // A pair with either end missing is skipped; without the neck, for instance, both
    // shoulder-to-neck segments are absent and at most eleven remain.
    for (const auto& pair : jointPairs) {
        const auto& location1 = locations[static_cast<std::size_t>(pair.joint1.knownIndex())];
        const auto& location2 = locations[static_cast<std::size_t>(pair.joint2.knownIndex())];
        if (location1 && location2) connections->emplace_back(*location1, *location2, pair.group, theme_);
    }
}

}  // namespace ovrix
