#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/foundation/JSONReader.hpp"
#include "platform/foundation/JSONValue.hpp"
#include "platform/graphics/Geometry.hpp"

namespace ovrix {

// The model of "camera.json": the camera that took a capture's frames. Every type is an immutable
// value; `json()` gives its JSON object (written with sorted keys by platform::JSONWriter) and
// `fromJSON` reads one back strictly (every key required except "distortion" and "lookup_table";
// unknown keys ignored), throwing TypedError<platform::JSONError>.

// Pinhole intrinsics in pixels.
struct OVRIX_API CameraIntrinsics {
    float fx;
    float fy;
    float px;
    float py;

    CameraIntrinsics(float focalX, float focalY, float principalX, float principalY)
        : fx(focalX), fy(focalY), px(principalX), py(principalY) {}

    platform::JSONValue json() const;
    static CameraIntrinsics fromJSON(const platform::JSONReader& reader);
    bool operator==(const CameraIntrinsics&) const = default;
};

// The camera's pose; fixed in this framework.
struct OVRIX_API CameraExtrinsics {
    enum class CodingKeys { matrixLayout, rotation, translation };

    std::string matrixLayout;
    std::vector<double> rotation;
    std::vector<double> translation;

    explicit CameraExtrinsics(std::string matrixLayout = "row_major",
                              std::vector<double> rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1},
                              std::vector<double> translation = {0, 0, 0});

    platform::JSONValue json() const;
    static CameraExtrinsics fromJSON(const platform::JSONReader& reader);
    bool operator==(const CameraExtrinsics&) const = default;
};

// The pixel size of the frames.
struct OVRIX_API FrameSize {
    std::int64_t height;
    std::int64_t width;

    // Each side rounded toward zero; a side that is not a number gives 0 and one beyond the 64-bit
    // range the nearest limit, so no size ends the process.
    explicit FrameSize(platform::Size size);

    platform::JSONValue json() const;
    static FrameSize fromJSON(const platform::JSONReader& reader);
    bool operator==(const FrameSize&) const = default;

private:
    FrameSize(std::int64_t rows, std::int64_t columns) : height(rows), width(columns) {}
};

// The lens-distortion parameters.
struct OVRIX_API DistortionData {
    enum class CodingKeys { lensDistortionLookupTable, lensDistortionCenter };

    std::optional<std::vector<float>> lensDistortionLookupTable;
    platform::Point lensDistortionCenter;

    DistortionData(std::optional<std::vector<float>> lookupTable, platform::Point center)
        : lensDistortionLookupTable(std::move(lookupTable)), lensDistortionCenter(center) {}

    platform::JSONValue json() const;
    static DistortionData fromJSON(const platform::JSONReader& reader);
    bool operator==(const DistortionData&) const = default;
};

// The lens-distortion description: the camera's lookup table and its distortion centre turned into
// the portrait frame's pixel coordinates.
struct OVRIX_API CalibrationData {
    enum class CodingKeys { distortionType, distortionData };

    std::string distortionType;
    DistortionData distortionData;

    // `lensDistortionCenter` is in the pixels of `intrinsicMatrixReferenceDimensions` (the landscape
    // sensor); it is turned a quarter turn clockwise and scaled to `frameSize` (portrait).
    CalibrationData(std::string distortionType, const std::optional<std::vector<std::uint8_t>>& lensDistortionLookupTable,
                    platform::Point lensDistortionCenter, platform::Size intrinsicMatrixReferenceDimensions,
                    platform::Size frameSize);
    CalibrationData(const std::optional<std::vector<std::uint8_t>>& lensDistortionLookupTable,
                    platform::Point lensDistortionCenter, platform::Size intrinsicMatrixReferenceDimensions,
                    platform::Size frameSize)
        : CalibrationData("iphone_lookup", lensDistortionLookupTable, lensDistortionCenter,
                          intrinsicMatrixReferenceDimensions, frameSize) {}

    // Native-endian 32-bit floats, one per whole group of 4 bytes; trailing bytes are dropped. An
    // empty buffer gives an empty list, an absent one none.
    static std::optional<std::vector<float>> convertLensDistortionLookupTable(
        const std::optional<std::vector<std::uint8_t>>& table);

    platform::JSONValue json() const;
    static CalibrationData fromJSON(const platform::JSONReader& reader);
    bool operator==(const CalibrationData&) const = default;

private:
    CalibrationData(std::string type, DistortionData distortion)
        : distortionType(std::move(type)), distortionData(std::move(distortion)) {}
};

// One camera.
struct OVRIX_API CameraData {
    enum class CodingKeys {
        intrinsics,
        extrinsics,
        type,
        prefix,
        suffix,
        size,
        dataScaleFactor,
        serialNumber,
        calibrationData,
    };

    CameraIntrinsics intrinsics;
    CameraExtrinsics extrinsics;
    std::string type;
    std::string prefix;
    std::string suffix;
    FrameSize size;
    double dataScaleFactor;
    std::string serialNumber;
    std::optional<CalibrationData> calibrationData;

    // The defaults of every argument after `size` but `calibrationData` are those of a capture;
    // `serialNumber` defaults to this machine's model identifier, read at each call.
    CameraData(CameraIntrinsics intrinsics, FrameSize size, std::optional<CalibrationData> calibrationData,
               CameraExtrinsics extrinsics = CameraExtrinsics(), std::string type = "color",
               std::string prefix = "frame_", std::string suffix = ".jpeg", double dataScaleFactor = 1.0,
               std::optional<std::string> serialNumber = std::nullopt);

    platform::JSONValue json() const;
    static CameraData fromJSON(const platform::JSONReader& reader);
    bool operator==(const CameraData&) const = default;
};

// The document root: always one camera when the framework makes it.
struct OVRIX_API CameraInfo {
    std::vector<CameraData> cameras;

    explicit CameraInfo(CameraData camera) : cameras{std::move(camera)} {}

    platform::JSONValue json() const;
    static CameraInfo fromJSON(const platform::JSONReader& reader);
    // The text of "camera.json": keys sorted, pretty printed, UTF-8. Throws
    // TypedError<platform::JSONError> (invalidValue) for a number JSON cannot hold.
    std::string encoded() const;
    static CameraInfo decode(std::string_view text);
    bool operator==(const CameraInfo&) const = default;

private:
    explicit CameraInfo(std::vector<CameraData> list) : cameras(std::move(list)) {}
};

// The JSON key of each coding key, and the coding key of a JSON key (exact match only).
OVRIX_API std::string_view rawValue(CameraData::CodingKeys key);
OVRIX_API std::string_view rawValue(CameraExtrinsics::CodingKeys key);
OVRIX_API std::string_view rawValue(CalibrationData::CodingKeys key);
OVRIX_API std::string_view rawValue(DistortionData::CodingKeys key);
template <class Key>
std::optional<Key> codingKeyFromRawValue(std::string_view text);
template <>
std::optional<CameraData::CodingKeys> codingKeyFromRawValue(std::string_view text);
template <>
std::optional<CameraExtrinsics::CodingKeys> codingKeyFromRawValue(std::string_view text);
template <>
std::optional<CalibrationData::CodingKeys> codingKeyFromRawValue(std::string_view text);
template <>
std::optional<DistortionData::CodingKeys> codingKeyFromRawValue(std::string_view text);

}  // namespace ovrix
