/*
 * Converts the poses of saved frames into JSON records and back. metadata() turns normalized
 * landmarks into pixel positions with side-exchanged names, and encode() and write() bring a list
 * of such records into one text or file. Frame, pose and joint records nest, and json() and
 * fromJSON() walk that same tree in opposite directions. The key strings appear in both and have
 * to be changed together.
 */
#include "core/CameraKit/Posing/Detection/PoseMetadata.hpp"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <utility>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/JSONWriter.hpp"
#include "platform/vision/ImageGeometry.hpp"

namespace ovrix {
namespace {

// Root is not in this list, unlike the overlay's list of undrawn joints, so it does reach the
// metadata as PELVIS.
bool isHeadJoint(const JointName& name) {
    return name == JointName::leftEye || name == JointName::rightEye || name == JointName::nose ||
           name == JointName::leftEar || name == JointName::rightEar;
}

// Truncation toward zero, defined only for sizes a frame can have (finite, not negative).
std::optional<std::size_t> wholePixels(double value) {
    // Written as a negated range test so that NaN is refused too; the upper bound, 2 to the power
    // 63, keeps the cast below in range for a 64-bit size_t.
    if (!(value >= 0 && value < 0x1p63)) return std::nullopt;
    return static_cast<std::size_t>(value);
}

}  // namespace

std::string_view inverseName(const JointName& name) {
    // Indexed by knownIndex(), so the entries must stay in that order. The views point at literals
    // and stay valid after the call.
    static constexpr std::string_view names[JointName::knownCount] = {
        "NOSE",          "RIGHT_EYE",  "LEFT_EYE",       "RIGHT_EAR",     "LEFT_EAR",
        "NECK",          "RIGHT_SHOULDER", "LEFT_SHOULDER", "RIGHT_ELBOW", "LEFT_ELBOW",
        "RIGHT_WRIST",   "LEFT_WRIST", "PELVIS",         "RIGHT_HIP",     "LEFT_HIP",
        "RIGHT_KNEE",    "LEFT_KNEE",  "RIGHT_ANKLE",    "LEFT_ANKLE",
    };
    if (!name.isKnown()) return "UNKNOWN JOINT";
    return names[name.knownIndex()];
}

// Scales the point to pixels and then measures from the opposite edges. In a 1080 by 1920 frame,
// (0.25, 0.75) scales to (270, 1440) and becomes x 810, y 480. Nothing is clamped here, so a point
// outside 0 to 1 lands outside the frame.
LandmarkInfo LandmarkInfo::normalized(platform::Point point, double width, double height, std::string name) {
    const auto wholeWidth = wholePixels(width);
    const auto wholeHeight = wholePixels(height);
    // A size no frame can have keeps its value instead of being truncated.
    const platform::Point scaled =
        wholeWidth && wholeHeight ? platform::vision::imagePointForNormalizedPoint(point, *wholeWidth, *wholeHeight)
                                  : platform::Point{point.x * width, point.y * height};
    return {std::move(name), width - scaled.x, height - scaled.y, -1};
}

platform::JSONValue LandmarkInfo::json() const {
    platform::JSONValue value;
    value.set("name", name).set("x", x).set("y", y).set("z", z);
    return value;
}

LandmarkInfo LandmarkInfo::fromJSON(const platform::JSONReader& reader) {
    return {reader["name"].string(), reader["x"].number(), reader["y"].number(), reader["z"].number()};
}

platform::JSONValue PoseInfo::json() const {
    platform::JSONValue joints = platform::JSONValue::array();
    for (const auto& joint : jointMetadata) joints.append(joint.json());
    platform::JSONValue value;
    value.set("jointMetadata", std::move(joints)).set("poseId", poseId);
    return value;
}

PoseInfo PoseInfo::fromJSON(const platform::JSONReader& reader) {
    PoseInfo info{reader["poseId"].int64(), {}};
    for (const auto& joint : reader["jointMetadata"].elements()) info.jointMetadata.push_back(LandmarkInfo::fromJSON(joint));
    return info;
}

platform::JSONValue PoseMetadata::json() const {
    platform::JSONValue list = platform::JSONValue::array();
    for (const auto& pose : poses) list.append(pose.json());
    platform::JSONValue value;
    value.set("filename", filename).set("poses", std::move(list));
    return value;
}

PoseMetadata PoseMetadata::fromJSON(const platform::JSONReader& reader) {
    PoseMetadata record{reader["filename"].string(), {}};
    for (const auto& pose : reader["poses"].elements()) record.poses.push_back(PoseInfo::fromJSON(pose));
    return record;
}

PoseMetadata metadata(const std::vector<Pose>& poses, const std::string& filename) {
    PoseMetadata record{filename, {}};
    record.poses.reserve(poses.size());
    std::int64_t poseId = 0;
    for (const auto& pose : poses) {
        // Numbers follow the list passed in. A pose with only head joints still takes a number and
        // is recorded with an empty joint list.
        PoseInfo info{poseId++, {}};
        for (const auto& landmark : pose.landmarks()) {
            if (isHeadJoint(landmark.name())) continue;
            info.jointMetadata.push_back(LandmarkInfo::normalized(landmark.location(), pose.size().width,
                                                                  pose.size().height,
                                                                  std::string(inverseName(landmark.name()))));
        }
        // Sorts by the exchanged names, so LEFT_ entries come before NECK, PELVIS and RIGHT_ ones.
        // The stable sort keeps landmark order among equal names, such as several UNKNOWN JOINT
        // entries.
        std::stable_sort(info.jointMetadata.begin(), info.jointMetadata.end(),
                         [](const LandmarkInfo& a, const LandmarkInfo& b) { return a.name < b.name; });
        record.poses.push_back(std::move(info));
    }
    return record;
}

std::string encode(const std::vector<PoseMetadata>& records) {
    platform::JSONValue list = platform::JSONValue::array();
    for (const auto& record : records) list.append(record.json());
    return platform::JSONWriter::write(list);
}

// The list is local, so one malformed record makes the call throw and nothing read before it is
// returned.
std::vector<PoseMetadata> decodePoseMetadata(std::string_view text) {
    std::vector<PoseMetadata> records;
    for (const auto& record : platform::JSONReader::parse(text).elements()) records.push_back(PoseMetadata::fromJSON(record));
    return records;
}

void write(const std::vector<PoseMetadata>& records, const platform::URL& to) {
    // Encoding comes first: if it throws for a number that is not finite, the existing file has
    // not been touched.
    const std::string text = encode(records);
    platform::FileManager::defaultManager().writeData(to.path(), text, {.withoutOverwriting = false, .permissions = 0600});
}

}  // namespace ovrix
