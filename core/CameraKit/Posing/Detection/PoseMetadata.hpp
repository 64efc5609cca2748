#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CameraKit/Posing/Detection/Pose.hpp"
#include "platform/foundation/JSONReader.hpp"
#include "platform/foundation/JSONValue.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/Geometry.hpp"

namespace ovrix {

// One joint of "pose_metadata.json", in pixels: x from the right edge, y from the top edge.
struct LandmarkInfo {
    std::string name;
    double x;
    double y;
    double z;  // always -1

    // A normalized point (origin bottom-left) of a frame of width × height pixels.
    static LandmarkInfo normalized(platform::Point point, double width, double height, std::string name);

    platform::JSONValue json() const;
    // Every key is required; throws TypedError<platform::JSONError>.
    static LandmarkInfo fromJSON(const platform::JSONReader& reader);
    bool operator==(const LandmarkInfo&) const = default;
};

// One person of a saved frame.
struct PoseInfo {
    std::int64_t poseId;                    // index of the pose in the frame, from 0
    std::vector<LandmarkInfo> jointMetadata;  // sorted by name; head joints left out

    platform::JSONValue json() const;
    static PoseInfo fromJSON(const platform::JSONReader& reader);
    bool operator==(const PoseInfo&) const = default;
};

// One saved frame.
struct PoseMetadata {
    std::string filename;
    std::vector<PoseInfo> poses;

    platform::JSONValue json() const;
    static PoseMetadata fromJSON(const platform::JSONReader& reader);
    bool operator==(const PoseMetadata&) const = default;
};

// The joint's name in the metadata: upper case with the sides exchanged ("RIGHT_WRIST" for the
// service's left wrist, "PELVIS" for root); "UNKNOWN JOINT" for names outside the vocabulary.
std::string_view inverseName(const JointName& name);

// The record of one saved frame.
PoseMetadata metadata(const std::vector<Pose>& poses, const std::string& filename);

// The UTF-8 JSON text of "pose_metadata.json": an array in list order, keys sorted, pretty printed.
// Throws TypedError<platform::JSONError> for a number that is not finite.
std::string encode(const std::vector<PoseMetadata>& records);
// Reads the records back; throws TypedError<platform::JSONError>.
std::vector<PoseMetadata> decodePoseMetadata(std::string_view text);
// Encodes and writes straight into the file (0600 when created), replacing it.
void write(const std::vector<PoseMetadata>& records, const platform::URL& to);

}  // namespace ovrix
