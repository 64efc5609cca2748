#include "platform/vision/JointName.hpp"

#include <utility>

namespace platform::vision {
namespace {

// Same order as the joints are declared; kept as plain text so that it does not depend on the
// initialisation of the named constants.
constexpr std::array<std::string_view, JointName::knownCount> knownRawValues{
    "nose",     "leftEye",   "rightEye",  "leftEar",  "rightEar",  "neck",      "leftShoulder",
    "rightShoulder", "leftElbow", "rightElbow", "leftWrist", "rightWrist", "root", "leftHip",
    "rightHip", "leftKnee",  "rightKnee", "leftAnkle", "rightAnkle",
};

int indexOf(std::string_view raw) {
    for (int i = 0; i < JointName::knownCount; ++i) {
        if (knownRawValues[static_cast<std::size_t>(i)] == raw) return i;
    }
    return -1;
}

}  // namespace

JointName::JointName(std::string rawValue) : raw_(std::move(rawValue)), index_(indexOf(raw_)) {}

const std::array<JointName, JointName::knownCount>& JointName::knownNames() {
    static const std::array<JointName, knownCount> names{
        nose,      leftEye,  rightEye,  leftEar,   rightEar,   neck,  leftShoulder,
        rightShoulder, leftElbow, rightElbow, leftWrist, rightWrist, root, leftHip,
        rightHip,  leftKnee, rightKnee, leftAnkle, rightAnkle,
    };
    return names;
}

}  // namespace platform::vision
