#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::av {

// A frame's EXIF properties as the camera attaches them: numbers, texts and lists of numbers under
// the EXIF tag names.
using ExifValue = std::variant<double, std::string, std::vector<double>>;
using ExifDictionary = std::map<std::string, ExifValue, std::less<>>;

inline constexpr std::string_view exifApertureValue = "ApertureValue";
inline constexpr std::string_view exifBrightnessValue = "BrightnessValue";
inline constexpr std::string_view exifExposureBiasValue = "ExposureBiasValue";
inline constexpr std::string_view exifExposureTime = "ExposureTime";
inline constexpr std::string_view exifFNumber = "FNumber";
inline constexpr std::string_view exifFocalLength = "FocalLength";
inline constexpr std::string_view exifISOSpeedRatings = "ISOSpeedRatings";  // a list of numbers
inline constexpr std::string_view exifShutterSpeedValue = "ShutterSpeedValue";

}  // namespace platform::av
