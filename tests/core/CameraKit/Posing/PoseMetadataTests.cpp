/*
 * Checks how detected poses become capture records and JSON text. Joints are renamed to the
 * opposite side, placed in pixels, filtered and sorted into one record per frame, and records are
 * then encoded, decoded and written to disk. The tests share no state. The encoding test compares
 * its text with a stored fixture, so a change in names, order, coordinates or number format shows
 * up there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/stat.h>

#include "PoseTestSupport.hpp"
#include "core/CameraKit/Posing/Detection/PoseMetadata.hpp"
#include "platform/foundation/JSONError.hpp"

namespace ovrix {
namespace {

using namespace testing;

// Binary mode keeps line endings as stored, since the comparison is exact. A missing file gives an
// empty string instead of an error, so a wrong fixture directory appears as a text mismatch.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(OVRIX_FIXTURES_DIR) + "/pose/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps the stored order, so comparing the result checks the sorting as well as which joints are
// present.
std::vector<std::string> namesOf(const PoseInfo& info) {
    std::vector<std::string> names;
    for (const auto& joint : info.jointMetadata) names.push_back(joint.name);
    return names;
}

// Left and right trade places, joints on the midline keep their side-free names, and a joint
// outside the known set gets a fixed text instead of an error.
TEST(PoseMetadata, InverseNamesSwapTheSides) {
    const std::pair<JointName, const char*> cases[] = {
        {JointName::nose, "NOSE"},           {JointName::rightEye, "LEFT_EYE"},
        {JointName::rightEar, "LEFT_EAR"},   {JointName::leftEye, "RIGHT_EYE"},
        {JointName::leftEar, "RIGHT_EAR"},   {JointName::root, "PELVIS"},
        {JointName::neck, "NECK"},           {JointName::rightShoulder, "LEFT_SHOULDER"},
        {JointName::rightElbow, "LEFT_ELBOW"}, {JointName::rightWrist, "LEFT_WRIST"},
        {JointName::rightHip, "LEFT_HIP"},   {JointName::rightKnee, "LEFT_KNEE"},
        {JointName::rightAnkle, "LEFT_ANKLE"}, {JointName::leftShoulder, "RIGHT_SHOULDER"},
        {JointName::leftElbow, "RIGHT_ELBOW"}, {JointName::leftWrist, "RIGHT_WRIST"},
        {JointName::leftHip, "RIGHT_HIP"},   {JointName::leftKnee, "RIGHT_KNEE"},
        {JointName::leftAnkle, "RIGHT_ANKLE"}, {JointName("tail"), "UNKNOWN JOINT"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(inverseName(name), expected) << name.rawValue();
}

// Each coordinate is the full extent minus the scaled fraction: x = 720 - 0.25 * 720 = 540 and y =
// 1280 - 0.8 * 1280 = 256. The origin (0, 0) therefore lands on (720, 1280).
TEST(PoseMetadata, PixelsFromTheRightAndTopEdges) {
    struct Case {
        Point point;
        double width, height;
        double x, y;
    };
    // The last row guards against squeezing sizes into an integer type: infinity minus infinity is
    // NaN, while 1e300 still halves to 5e299.
    const Case cases[] = {
        {{0.25, 0.8}, 720, 1280, 540, 256},
        {{0, 0}, 720, 1280, 720, 1280},
        {{1, 1}, 720, 1280, 0, 0},
        {{0.5, 0.5}, 720.9, 1280.5, 720.9 - 360, 1280.5 - 640},  // scaled by the whole pixel counts
        {{0.5, 0.5}, std::numeric_limits<double>::infinity(), 1e300, std::numeric_limits<double>::quiet_NaN(), 5e299},
    };
    for (const auto& c : cases) {
        const auto info = LandmarkInfo::normalized(c.point, c.width, c.height, "NECK");
        // NaN equals nothing, itself included, so it needs its own check.
        if (std::isnan(c.x)) {
            EXPECT_TRUE(std::isnan(info.x));
        } else {
            EXPECT_DOUBLE_EQ(info.x, c.x);
        }
        EXPECT_DOUBLE_EQ(info.y, c.y);
        EXPECT_EQ(info.z, -1);
        EXPECT_EQ(info.name, "NECK");
    }
}

TEST(PoseMetadata, RecordsLeaveOutHeadJointsAndSortByName) {
    const auto all = poseOf(framedJoints());
    // Only head joints, so its pose must stay in the record with an empty joint list and its own
    // id.
    const auto headOnly = poseOf({{JointName::nose, {0.5, 0.9}}, {JointName::leftEar, {0.45, 0.88}}});
    const auto record = metadata({all, headOnly}, "frame_000001.jpeg");
    EXPECT_EQ(record.filename, "frame_000001.jpeg");
    ASSERT_EQ(record.poses.size(), 2u);
    EXPECT_EQ(record.poses[0].poseId, 0);
    EXPECT_EQ(record.poses[1].poseId, 1);
    // Sorting goes by the swapped name: LEFT_ANKLE comes from the right ankle. The neck is not
    // counted as a head joint.
    EXPECT_EQ(namesOf(record.poses[0]),
              (std::vector<std::string>{"LEFT_ANKLE", "LEFT_ELBOW", "LEFT_HIP", "LEFT_KNEE", "LEFT_SHOULDER",
                                        "LEFT_WRIST", "NECK", "PELVIS", "RIGHT_ANKLE", "RIGHT_ELBOW", "RIGHT_HIP",
                                        "RIGHT_KNEE", "RIGHT_SHOULDER", "RIGHT_WRIST"}));
    EXPECT_TRUE(record.poses[1].jointMetadata.empty());
    EXPECT_TRUE(metadata({}, "frame_000002.jpeg").poses.empty());
}

// A small capture: one person with a joint this build does not know, then an empty frame.
std::vector<PoseMetadata> fixtureRecords() {
    const auto person = poseOf({{JointName::nose, {0.5, 0.9}},
                                {JointName::leftWrist, {0.25, 0.8}},
                                {JointName("tail"), {0.5, 0.3}},
                                {JointName::root, {0.5, 0.5}},
                                {JointName::rightAnkle, {0.6, 0.1}},
                                {JointName::rightKnee, {0.123, 0.456}}},
                               {720, 1280});
    return {metadata({person}, "frame_000001.jpeg"), metadata({}, "frame_000002.jpeg")};
}

TEST(PoseMetadata, EncodesTheExactText) {
    EXPECT_EQ(encode(fixtureRecords()), readFixture("pose_metadata.json"));
    EXPECT_EQ(encode({}), "[]");
    EXPECT_EQ(decodePoseMetadata(encode(fixtureRecords())), fixtureRecords());
}

TEST(PoseMetadata, NonFiniteNumbersFailTheEncoding) {
    // The NaN is the joint's x; JSON has no way to write it.
    PoseMetadata record{"frame_000001.jpeg", {{0, {{"NECK", std::numeric_limits<double>::quiet_NaN(), 1, -1}}}}};
    EXPECT_THROW(encode({record}), platform::TypedError<platform::JSONError>);
}

TEST(PoseMetadata, DecodingNeedsEveryKey) {
    EXPECT_THROW(decodePoseMetadata(R"([{"filename":"f.jpeg"}])"), platform::TypedError<platform::JSONError>);
    // Every key is present here, so the fractional poseId alone causes the failure.
    EXPECT_THROW(decodePoseMetadata(R"([{"filename":"f.jpeg","poses":[{"jointMetadata":[],"poseId":0.5}]}])"),
                 platform::TypedError<platform::JSONError>);
    // An empty poses list is valid; only a missing one is refused.
    EXPECT_EQ(decodePoseMetadata(R"([{"filename":"f.jpeg","poses":[]}])").front().filename, "f.jpeg");
}

TEST(PoseMetadata, WriteReplacesTheFile) {
    // The process id keeps test runs going on at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("pose_metadata_" + std::to_string(::getpid()) + ".json");
    { std::ofstream(path) << "previous content that is longer than the new one, for sure, much longer"; }
    // The old text is longer than "[]", so writing over it without truncating would leave a tail
    // behind.
    write({}, platform::URL::fileURL(path.string()));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[]");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace ovrix
