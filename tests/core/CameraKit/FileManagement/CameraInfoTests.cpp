/*
 * Checks the JSON document that describes a camera, from the values computed on construction to
 * the encoded text and back. Most of the encoding and decoding tests rest on one sample, built by
 * fixedInfo and stored as camera.json, so a change to either must be matched in the other.
 * Optional parts are left out of the text when absent, and decoding accepts null for them but
 * refuses other departures from the expected types.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/CameraKit/FileManagement/CameraInfo.hpp"
#include "core/Extensions/Device.hpp"
#include "platform/foundation/JSONError.hpp"

namespace ovrix {
namespace {

// Binary mode keeps the line endings as stored, which the exact comparison needs. A file that
// cannot be opened gives an empty string, not an error.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(OVRIX_FIXTURES_DIR) + "/camera/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::uint8_t> bytesOf(const std::vector<float>& values) {
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// The serial number is passed in because its default is the model of the machine running the test,
// which would make the text differ from the fixture. The centre is the middle of the 4000 by 3000
// reference, so it maps to 375, 500.
CameraInfo fixedInfo(std::optional<std::vector<std::uint8_t>> table) {
    CalibrationData calibration(std::move(table), platform::Point{2000, 1500}, platform::Size{4000, 3000},
                                platform::Size{750, 1000});
    CameraData camera(CameraIntrinsics(1000.5f, 1002.25f, 360.0f, 0.1f), FrameSize(platform::Size{750, 1000}),
                      calibration, CameraExtrinsics(), "color", "frame_", ".jpeg", 1.0, "x86_64");
    return CameraInfo(camera);
}

TEST(CameraInfo, EncodesTheExactDocument) {
    const auto info = fixedInfo(bytesOf({1.0f, 1.5f, 0.25f}));
    // The whole text is compared, so key order, spacing and number formatting are all part of the
    // contract.
    EXPECT_EQ(info.encoded(), readFixture("camera.json"));
}

TEST(CameraInfo, WithoutLookupTableTheCentreStandsAlone) {
    const auto text = fixedInfo(std::nullopt).encoded();
    EXPECT_EQ(text.find("lookup_table"), std::string::npos);
    EXPECT_EQ(text.find("null"), std::string::npos);
    EXPECT_NE(text.find("\"distortion_center\" : [\n"), std::string::npos);
}

TEST(CameraInfo, WithoutCalibrationThereIsNoDistortionKey) {
    CameraData camera(CameraIntrinsics(1, 1, 1, 1), FrameSize(platform::Size{720, 1280}), std::nullopt);
    const auto text = CameraInfo(camera).encoded();
    EXPECT_EQ(text.find("distortion"), std::string::npos);
    EXPECT_EQ(text.find("null"), std::string::npos);
}

TEST(CameraInfo, DefaultsOfACamera) {
    CameraData camera(CameraIntrinsics(1, 2, 3, 4), FrameSize(platform::Size{720, 1280}), std::nullopt);
    EXPECT_EQ(camera.type, "color");
    EXPECT_EQ(camera.prefix, "frame_");
    EXPECT_EQ(camera.suffix, ".jpeg");
    EXPECT_EQ(camera.dataScaleFactor, 1.0);
    EXPECT_EQ(camera.extrinsics.matrixLayout, "row_major");
    EXPECT_EQ(camera.extrinsics.rotation, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(camera.extrinsics.translation, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(camera.serialNumber, Device::modelIdentifier());
    EXPECT_FALSE(camera.serialNumber.empty());
}

// Absent and empty are kept apart: no table converts to no value, while zero bytes convert to an
// empty list that is still written as []. Only whole four-byte floats are read, so 10 bytes give
// two values.
TEST(CameraInfo, LookupTableConversion) {
    using Table = std::optional<std::vector<std::uint8_t>>;
    EXPECT_EQ(CalibrationData::convertLensDistortionLookupTable(std::nullopt), std::nullopt);
    EXPECT_EQ(CalibrationData::convertLensDistortionLookupTable(Table(std::vector<std::uint8_t>{})),
              std::vector<float>{});
    auto ten = bytesOf({2.5f, -1.0f, 7.0f});
    ten.resize(10);  // the last two bytes are dropped
    EXPECT_EQ(CalibrationData::convertLensDistortionLookupTable(ten), (std::vector<float>{2.5f, -1.0f}));

    const auto empty = fixedInfo(Table(std::vector<std::uint8_t>{})).encoded();
    EXPECT_NE(empty.find("\"lookup_table\" : []"), std::string::npos) << empty;
}

// The new x is the width times one minus y over the reference height, and the new y is the height
// times x over the reference width. For 1000, 600 that is 750 * (1 - 600/3000) = 600 and 1000 *
// 1000/4000 = 250.
TEST(CameraInfo, DistortionCentreTurnsAQuarterClockwise) {
    const struct {
        platform::Point centre;
        platform::Point mapped;
    } cases[] = {
        {{2000, 1500}, {375, 500}},
        {{0, 0}, {750, 0}},
        {{4000, 3000}, {0, 1000}},
        {{1000, 600}, {600, 250}},
    };
    for (const auto& c : cases) {
        CalibrationData calibration(std::nullopt, c.centre, platform::Size{4000, 3000}, platform::Size{750, 1000});
        EXPECT_EQ(calibration.distortionData.lensDistortionCenter.x, c.mapped.x) << c.centre.x << "," << c.centre.y;
        EXPECT_EQ(calibration.distortionData.lensDistortionCenter.y, c.mapped.y) << c.centre.x << "," << c.centre.y;
        EXPECT_EQ(calibration.distortionType, "iphone_lookup");
    }
}

// Construction succeeds and the error comes only from encoded(). Scaling by a zero reference size
// gives values that are not finite, which JSON cannot express.
TEST(CameraInfo, ZeroReferenceDimensionsCannotBeEncoded) {
    CalibrationData calibration(std::nullopt, platform::Point{10, 10}, platform::Size{0, 0}, platform::Size{720, 1280});
    CameraData camera(CameraIntrinsics(1, 1, 1, 1), FrameSize(platform::Size{720, 1280}), calibration);
    EXPECT_THROW(CameraInfo(camera).encoded(), platform::TypedError<platform::JSONError>);
}

TEST(CameraInfo, FrameSizeTruncatesAndNeverFails) {
    const double inf = std::numeric_limits<double>::infinity();
    // Size takes width first but the expected fields start with height. Fractions are cut towards
    // zero, so -3.7 becomes -3. NaN becomes 0 and values beyond the 64-bit range stop at its ends,
    // because a plain C++ cast of them would be undefined.
    const struct {
        platform::Size size;
        std::int64_t height;
        std::int64_t width;
    } cases[] = {
        {{720.0, 1280.0}, 1280, 720},
        {{720.9, 1280.99}, 1280, 720},
        {{-3.7, 0.5}, 0, -3},
        {{std::nan(""), inf}, std::numeric_limits<std::int64_t>::max(), 0},
        {{-inf, 1e300}, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) {
        const FrameSize size(c.size);
        EXPECT_EQ(size.height, c.height);
        EXPECT_EQ(size.width, c.width);
    }
}

// Lookup is case-sensitive and knows only the JSON spelling, so the enumerator name serialNumber
// finds nothing.
TEST(CameraInfo, CodingKeysMatchExactly) {
    EXPECT_EQ(rawValue(CameraData::CodingKeys::dataScaleFactor), "data_scale_factor");
    EXPECT_EQ(rawValue(CameraData::CodingKeys::calibrationData), "distortion");
    EXPECT_EQ(rawValue(CalibrationData::CodingKeys::distortionData), "distortion_parameters");
    EXPECT_EQ(codingKeyFromRawValue<CameraData::CodingKeys>("serial_number"), CameraData::CodingKeys::serialNumber);
    EXPECT_EQ(codingKeyFromRawValue<DistortionData::CodingKeys>("lookup_table"),
              DistortionData::CodingKeys::lensDistortionLookupTable);
    EXPECT_EQ(codingKeyFromRawValue<CameraExtrinsics::CodingKeys>("Rotation"), std::nullopt);
    EXPECT_EQ(codingKeyFromRawValue<CameraData::CodingKeys>("serialNumber"), std::nullopt);
}

TEST(CameraInfo, DecodesWhatItWrites) {
    for (const auto& info : {fixedInfo(bytesOf({1.0f, 0.1f})), fixedInfo(std::nullopt)}) {
        EXPECT_EQ(CameraInfo::decode(info.encoded()), info);
    }
    // Null stands for absent where a key is optional; unknown keys are ignored.
    auto text = readFixture("camera.json");
    // Replacing zero characters inserts the unknown key in front of the existing one.
    text.replace(text.find("\"data_scale_factor\""), 0, "\"extra\" : {\"x\": 1},\n      ");
    const auto lookup = text.find("\"lookup_table\"");
    // The replaced span runs from the key through the closing bracket of its array, so the whole
    // table gives way to null.
    text.replace(lookup, text.find(']', lookup) + 1 - lookup, "\"lookup_table\" : null");
    const auto decoded = CameraInfo::decode(text);
    ASSERT_TRUE(decoded.cameras.at(0).calibrationData);
    EXPECT_EQ(decoded.cameras[0].calibrationData->distortionData.lensDistortionLookupTable, std::nullopt);
}

TEST(CameraInfo, DecodingIsStrict) {
    const auto good = readFixture("camera.json");
    const struct {
        const char* from;
        const char* to;
    } refusals[] = {
        {"\"type\" : \"color\"", "\"kind\" : \"color\""},              // no default fills a missing key
        {"\"height\" : 1000", "\"height\" : 1000.5"},                  // a fraction for an integer
        {"\"prefix\" : \"frame_\"", "\"prefix\" : 7"},                 // wrong JSON type
        {"\"serial_number\" : \"x86_64\"", "\"serial_number\" : null"},  // null only for optional keys
        {"\"distortion_center\" : [\n", "\"distortion_center\" : [\"a\",\n"},
    };
    // Each row alters a fresh copy of the good document, so one change alone has to cause the
    // refusal. The check on the position stops the test if the fixture no longer contains the text
    // to replace.
    for (const auto& r : refusals) {
        auto text = good;
        const auto at = text.find(r.from);
        ASSERT_NE(at, std::string::npos) << r.from;
        text.replace(at, std::strlen(r.from), r.to);
        EXPECT_THROW(CameraInfo::decode(text), platform::TypedError<platform::JSONError>) << r.to;
    }
    EXPECT_THROW(CameraInfo::decode(R"({"cameras":[{"distortion":{"distortion_type":"x",
        "distortion_parameters":{"distortion_center":[1]}}}]})"),
                 platform::TypedError<platform::JSONError>);
}

}  // namespace
}  // namespace ovrix
