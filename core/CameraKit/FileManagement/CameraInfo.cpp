/*
 * Converts the description of the cameras between its value types and JSON text. Each type writes
 * itself with json() and is read back by fromJSON(), handing nested types their own part of the
 * tree, so encoded() and decode() only add the step to and from text. Where a type has CodingKeys,
 * both directions take the names from rawValue, which keeps writer and reader in step. The lens
 * distortion is also prepared here: its centre is turned from the landscape sensor into the
 * portrait frame and its table unpacked from raw bytes.
 */
#include "core/CameraKit/FileManagement/CameraInfo.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "core/Extensions/Device.hpp"
#include "platform/foundation/JSONError.hpp"
#include "platform/foundation/JSONWriter.hpp"

namespace ovrix {
namespace {

using platform::JSONReader;
using platform::JSONValue;

// Drops the fraction toward zero and catches the values whose cast to a 64-bit integer would be
// undefined: NaN gives 0, and anything out of range, infinities included, stops at the nearer
// limit. So 719.9 becomes 719 and -0.5 becomes 0.
std::int64_t wholePixels(double value) {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9223372036854775808.0;  // 2^63
    // 2^63 itself is one too large for the type, hence >= here, while -2^63 still fits, hence the
    // strict < below.
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

template <class T>
JSONValue arrayOf(const std::vector<T>& values) {
    return JSONValue::array(values);
}

std::vector<double> doubles(const JSONReader& reader) {
    std::vector<double> values;
    for (const auto& element : reader.elements()) values.push_back(element.number());
    return values;
}

std::vector<float> floats(const JSONReader& reader) {
    std::vector<float> values;
    for (const auto& element : reader.elements()) values.push_back(element.float32());
    return values;
}

// Compares the text exactly with the name of each key in turn; unknown text gives no key.
template <class Key, std::size_t N>
std::optional<Key> findKey(const std::array<Key, N>& keys, std::string_view text) {
    for (Key key : keys) {
        if (rawValue(key) == text) return key;
    }
    return std::nullopt;
}

// A new key has to be added here as well as in rawValue. One left out would still be written by
// json(), but codingKeyFromRawValue would not find it, and the array's deduced size gives no
// compile error.
constexpr std::array cameraDataKeys{
    CameraData::CodingKeys::intrinsics,     CameraData::CodingKeys::extrinsics,
    CameraData::CodingKeys::type,           CameraData::CodingKeys::prefix,
    CameraData::CodingKeys::suffix,         CameraData::CodingKeys::size,
    CameraData::CodingKeys::dataScaleFactor, CameraData::CodingKeys::serialNumber,
    CameraData::CodingKeys::calibrationData,
};
constexpr std::array extrinsicsKeys{CameraExtrinsics::CodingKeys::matrixLayout, CameraExtrinsics::CodingKeys::rotation,
                                    CameraExtrinsics::CodingKeys::translation};
constexpr std::array calibrationKeys{CalibrationData::CodingKeys::distortionType,
                                     CalibrationData::CodingKeys::distortionData};
constexpr std::array distortionKeys{DistortionData::CodingKeys::lensDistortionLookupTable,
                                    DistortionData::CodingKeys::lensDistortionCenter};

std::string key(auto codingKey) { return std::string(rawValue(codingKey)); }

}  // namespace

// MARK: coding keys

std::string_view rawValue(CameraData::CodingKeys key) {
    using K = CameraData::CodingKeys;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a key is added. The empty name below is only for a value without a case.
    switch (key) {
        case K::intrinsics: return "intrinsics";
        case K::extrinsics: return "extrinsics";
        case K::type: return "type";
        case K::prefix: return "prefix";
        case K::suffix: return "suffix";
        case K::size: return "size";
        case K::dataScaleFactor: return "data_scale_factor";
        case K::serialNumber: return "serial_number";
        // The JSON name differs from the enumerator's. Renaming it would make fromJSON pass over
        // the distortion in documents already written, because that key is read as optional.
        case K::calibrationData: return "distortion";
    }
    return {};
}

std::string_view rawValue(CameraExtrinsics::CodingKeys key) {
    using K = CameraExtrinsics::CodingKeys;
    switch (key) {
        case K::matrixLayout: return "matrix_layout";
        case K::rotation: return "rotation";
        case K::translation: return "translation";
    }
    return {};
}

std::string_view rawValue(CalibrationData::CodingKeys key) {
    using K = CalibrationData::CodingKeys;
    switch (key) {
        case K::distortionType: return "distortion_type";
        case K::distortionData: return "distortion_parameters";
    }
    return {};
}

std::string_view rawValue(DistortionData::CodingKeys key) {
    using K = DistortionData::CodingKeys;
    switch (key) {
        case K::lensDistortionLookupTable: return "lookup_table";
        case K::lensDistortionCenter: return "distortion_center";
    }
    return {};
}

// The return type alone tells these specializations apart, so a caller names the key type
// explicitly, as in codingKeyFromRawValue<CameraData::CodingKeys>(text).
template <>
std::optional<CameraData::CodingKeys> codingKeyFromRawValue(std::string_view text) {
    return findKey(cameraDataKeys, text);
}
template <>
std::optional<CameraExtrinsics::CodingKeys> codingKeyFromRawValue(std::string_view text) {
    return findKey(extrinsicsKeys, text);
}
template <>
std::optional<CalibrationData::CodingKeys> codingKeyFromRawValue(std::string_view text) {
    return findKey(calibrationKeys, text);
}
template <>
std::optional<DistortionData::CodingKeys> codingKeyFromRawValue(std::string_view text) {
    return findKey(distortionKeys, text);
}

// MARK: intrinsics

JSONValue CameraIntrinsics::json() const {
    return JSONValue::object().set("fx", fx).set("fy", fy).set("px", px).set("py", py);
}

CameraIntrinsics CameraIntrinsics::fromJSON(const JSONReader& reader) {
    return CameraIntrinsics(reader["fx"].float32(), reader["fy"].float32(), reader["px"].float32(),
                            reader["py"].float32());
}

// MARK: extrinsics

CameraExtrinsics::CameraExtrinsics(std::string matrixLayout, std::vector<double> rotation,
                                   std::vector<double> translation)
    : matrixLayout(std::move(matrixLayout)), rotation(std::move(rotation)), translation(std::move(translation)) {}

JSONValue CameraExtrinsics::json() const {
    return JSONValue::object()
        .set(key(CodingKeys::matrixLayout), matrixLayout)
        .set(key(CodingKeys::rotation), arrayOf(rotation))
        .set(key(CodingKeys::translation), arrayOf(translation));
}

CameraExtrinsics CameraExtrinsics::fromJSON(const JSONReader& reader) {
    // Read into locals because function arguments have no fixed order of evaluation; this way the
    // fields are read in the order written here.
    auto layout = reader[rawValue(CodingKeys::matrixLayout)].string();
    auto rotation = doubles(reader[rawValue(CodingKeys::rotation)]);
    auto translation = doubles(reader[rawValue(CodingKeys::translation)]);
    return CameraExtrinsics(std::move(layout), std::move(rotation), std::move(translation));
}

// MARK: frame size

FrameSize::FrameSize(platform::Size size) : height(wholePixels(size.height)), width(wholePixels(size.width)) {}

JSONValue FrameSize::json() const { return JSONValue::object().set("height", height).set("width", width); }

FrameSize FrameSize::fromJSON(const JSONReader& reader) {
    const auto height = reader["height"].int64();
    const auto width = reader["width"].int64();
    return FrameSize(height, width);
}

// MARK: distortion

JSONValue DistortionData::json() const {
    // The centre is written as an array with x first, the order fromJSON reads it in. A missing
    // table is left out altogether instead of being written as null.
    JSONValue object = JSONValue::object();
    object.set(key(CodingKeys::lensDistortionCenter),
               JSONValue(JSONValue::Array{JSONValue(lensDistortionCenter.x), JSONValue(lensDistortionCenter.y)}));
    if (lensDistortionLookupTable) object.set(key(CodingKeys::lensDistortionLookupTable), arrayOf(*lensDistortionLookupTable));
    return object;
}

DistortionData DistortionData::fromJSON(const JSONReader& reader) {
    // Stays empty when the document has no table, which is distinct from a table without entries.
    std::optional<std::vector<float>> table;
    if (auto found = reader.optional(rawValue(CodingKeys::lensDistortionLookupTable))) table = floats(*found);
    const auto center = reader[rawValue(CodingKeys::lensDistortionCenter)];
    // An array that starts with two numbers; anything after them is ignored.
    const double x = center[std::size_t{0}].number();
    const double y = center[std::size_t{1}].number();
    return DistortionData(std::move(table), platform::Point{x, y});
}

// Takes the centre in pixels of the landscape reference dimensions and stores it in pixels of the
// portrait frame. Because of the turn, the reference width is scaled against the frame's height
// and the reference height against its width. Both sizes need nonzero sides, since they end up in
// divisors. distortionData starts as a placeholder and is replaced once the centre is worked out.
CalibrationData::CalibrationData(std::string distortionType,
                                 const std::optional<std::vector<std::uint8_t>>& lensDistortionLookupTable,
                                 platform::Point lensDistortionCenter,
                                 platform::Size intrinsicMatrixReferenceDimensions, platform::Size frameSize)
    : distortionType(std::move(distortionType)),
      distortionData(std::nullopt, platform::Point{}) {
    // A quarter turn clockwise from the landscape sensor into the portrait frame, then scaled.
    const double scaleX = intrinsicMatrixReferenceDimensions.width / frameSize.height;
    const double scaleY = intrinsicMatrixReferenceDimensions.height / frameSize.width;
    // With a 4032 × 3024 reference and a 720 × 1280 frame the scales are 3.15 and 4.2. A centre at
    // (2079, 1470) then lands at x = 720 - 350 = 370 and y = 660. The subtraction comes from the
    // turn: the sensor's top edge becomes the frame's right edge.
    const double x = frameSize.width - lensDistortionCenter.y / scaleY;
    const double y = lensDistortionCenter.x / scaleX;
    distortionData = DistortionData(convertLensDistortionLookupTable(lensDistortionLookupTable), platform::Point{x, y});
}

// Takes the bytes as packed floats in the machine's own byte order. Only whole floats count: 10
// bytes give 2 values and the last 2 bytes are dropped. No table gives none, an empty one gives an
// empty list.
std::optional<std::vector<float>> CalibrationData::convertLensDistortionLookupTable(
    const std::optional<std::vector<std::uint8_t>>& table) {
    if (!table) return std::nullopt;
    std::vector<float> values(table->size() / sizeof(float), 0.0f);
    // Copied bytewise because a byte buffer need not be aligned for float and may not be read
    // through a float pointer. The test keeps possibly null pointers of empty vectors away from
    // memcpy.
    if (!values.empty()) std::memcpy(values.data(), table->data(), values.size() * sizeof(float));
    return values;
}

JSONValue CalibrationData::json() const {
    return JSONValue::object()
        .set(key(CodingKeys::distortionType), distortionType)
        .set(key(CodingKeys::distortionData), distortionData.json());
}

CalibrationData CalibrationData::fromJSON(const JSONReader& reader) {
    auto type = reader[rawValue(CodingKeys::distortionType)].string();
    auto data = DistortionData::fromJSON(reader[rawValue(CodingKeys::distortionData)]);
    return CalibrationData(std::move(type), std::move(data));
}

// MARK: camera

CameraData::CameraData(CameraIntrinsics intrinsics, FrameSize size, std::optional<CalibrationData> calibrationData,
                       CameraExtrinsics extrinsics, std::string type, std::string prefix, std::string suffix,
                       double dataScaleFactor, std::optional<std::string> serialNumber)
    : intrinsics(intrinsics),
      extrinsics(std::move(extrinsics)),
      type(std::move(type)),
      prefix(std::move(prefix)),
      suffix(std::move(suffix)),
      size(size),
      dataScaleFactor(dataScaleFactor),
      serialNumber(serialNumber ? std::move(*serialNumber) : Device::modelIdentifier()),
      calibrationData(std::move(calibrationData)) {}

JSONValue CameraData::json() const {
    // The serial number is written unconditionally, since the constructor puts the device's model
    // identifier there when none is given. Only the distortion can be absent.
    JSONValue object = JSONValue::object();
    object.set(key(CodingKeys::intrinsics), intrinsics.json())
        .set(key(CodingKeys::extrinsics), extrinsics.json())
        .set(key(CodingKeys::type), type)
        .set(key(CodingKeys::prefix), prefix)
        .set(key(CodingKeys::suffix), suffix)
        .set(key(CodingKeys::size), size.json())
        .set(key(CodingKeys::dataScaleFactor), dataScaleFactor)
        .set(key(CodingKeys::serialNumber), serialNumber);
    if (calibrationData) object.set(key(CodingKeys::calibrationData), calibrationData->json());
    return object;
}

CameraData CameraData::fromJSON(const JSONReader& reader) {
    auto intrinsics = CameraIntrinsics::fromJSON(reader[rawValue(CodingKeys::intrinsics)]);
    auto extrinsics = CameraExtrinsics::fromJSON(reader[rawValue(CodingKeys::extrinsics)]);
    auto type = reader[rawValue(CodingKeys::type)].string();
    auto prefix = reader[rawValue(CodingKeys::prefix)].string();
    auto suffix = reader[rawValue(CodingKeys::suffix)].string();
    auto size = FrameSize::fromJSON(reader[rawValue(CodingKeys::size)]);
    const double dataScaleFactor = reader[rawValue(CodingKeys::dataScaleFactor)].number();
    // Handed to the constructor as a present value, so decoding keeps what the document says and
    // does not fall back to the model identifier of the device doing the reading.
    auto serialNumber = reader[rawValue(CodingKeys::serialNumber)].string();
    std::optional<CalibrationData> calibration;
    if (auto found = reader.optional(rawValue(CodingKeys::calibrationData))) {
        calibration = CalibrationData::fromJSON(*found);
    }
    // The argument order is the constructor's, not that of the reads above. Type, prefix and
    // suffix are neighbouring strings, so swapping two of them would compile unnoticed.
    return CameraData(intrinsics, size, std::move(calibration), std::move(extrinsics), std::move(type),
                      std::move(prefix), std::move(suffix), dataScaleFactor, std::move(serialNumber));
}

// MARK: document

JSONValue CameraInfo::json() const {
    // The cameras keep their order, and with none the document still has "cameras", as an empty
    // array.
    JSONValue::Array list;
    for (const auto& camera : cameras) list.push_back(camera.json());
    return JSONValue::object().set("cameras", JSONValue(std::move(list)));
}

CameraInfo CameraInfo::fromJSON(const JSONReader& reader) {
    std::vector<CameraData> list;
    for (const auto& element : reader["cameras"].elements()) list.push_back(CameraData::fromJSON(element));
    return CameraInfo(std::move(list));
}

std::string CameraInfo::encoded() const { return platform::JSONWriter::write(json()); }

CameraInfo CameraInfo::decode(std::string_view text) { return fromJSON(JSONReader::parse(text)); }

}  // namespace ovrix
