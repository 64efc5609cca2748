#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// A typed EXIF dictionary as a camera delivers it: keys are the EXIF tag names below, values numbers,
// texts or arrays of numbers (ISO speed ratings, subject area).
using ExifValue = std::variant<double, std::string, std::vector<double>>;
using ExifDictionary = std::map<std::string, ExifValue>;

// The keys written to and read from the EXIF block of a JPEG. Other keys are kept in a dictionary but
// not written; a value of the wrong kind for its key (text for a number) is skipped.
namespace ExifKey {
inline constexpr const char* exposureTime = "ExposureTime";            // seconds
inline constexpr const char* fNumber = "FNumber";
inline constexpr const char* exposureProgram = "ExposureProgram";
inline constexpr const char* isoSpeedRatings = "ISOSpeedRatings";      // array
inline constexpr const char* dateTimeOriginal = "DateTimeOriginal";    // "YYYY:MM:DD HH:MM:SS"
inline constexpr const char* dateTimeDigitized = "DateTimeDigitized";
inline constexpr const char* subsecTimeOriginal = "SubsecTimeOriginal";
inline constexpr const char* shutterSpeedValue = "ShutterSpeedValue";  // APEX
inline constexpr const char* apertureValue = "ApertureValue";          // APEX
inline constexpr const char* brightnessValue = "BrightnessValue";      // APEX
inline constexpr const char* exposureBiasValue = "ExposureBiasValue";  // EV
inline constexpr const char* meteringMode = "MeteringMode";
inline constexpr const char* flash = "Flash";
inline constexpr const char* focalLength = "FocalLength";              // millimetres
inline constexpr const char* subjectArea = "SubjectArea";              // array
inline constexpr const char* colorSpace = "ColorSpace";
inline constexpr const char* pixelXDimension = "PixelXDimension";
inline constexpr const char* pixelYDimension = "PixelYDimension";
inline constexpr const char* sensingMethod = "SensingMethod";
inline constexpr const char* exposureMode = "ExposureMode";
inline constexpr const char* whiteBalance = "WhiteBalance";
inline constexpr const char* digitalZoomRatio = "DigitalZoomRatio";
inline constexpr const char* focalLenIn35mmFilm = "FocalLenIn35mmFilm";
inline constexpr const char* sceneCaptureType = "SceneCaptureType";
inline constexpr const char* lensMake = "LensMake";
inline constexpr const char* lensModel = "LensModel";
}  // namespace ExifKey

// EXIF orientation values: how the stored pixels must be turned to show the picture upright.
enum class ImageOrientation {
    up = 1,
    upMirrored = 2,  // mirrored left-right
    down = 3,
    downMirrored = 4,
    leftMirrored = 5,
    right = 6,
    rightMirrored = 7,
    left = 8,
};

}  // namespace platform
