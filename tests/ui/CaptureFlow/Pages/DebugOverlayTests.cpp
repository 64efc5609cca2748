#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/av/CameraCalibrationData.hpp"
#include "platform/av/SampleBuffer.hpp"
#include "platform/graphics/ExifDictionary.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/ui/CaptureFlow/Pages/PageTestSupport.hpp"
#include "ui/CaptureFlow/Pages/DebugOverlay.hpp"

using namespace ovrix;
using namespace ovrix::testing;
using platform::ExifDictionary;
namespace av = platform::av;

namespace {

// A frame with the given EXIF attachment (none: no attachment) and lens-distortion table.
CameraBuffer frameWith(std::optional<av::SampleBufferAttachment> exif,
                       std::optional<std::vector<std::uint8_t>> distortion = std::nullopt) {
    std::map<std::string, av::SampleBufferAttachment, std::less<>> attachments;
    if (exif) attachments.emplace(std::string(av::imagePropertyExifDictionary), *exif);
    auto calibration = std::make_shared<av::CameraCalibrationData>();
    calibration->lensDistortionLookupTable = std::move(distortion);
    return CameraBuffer(std::make_shared<av::SampleBuffer>(av::MediaTime{1, 30}, std::nullopt, std::move(attachments)),
                        platform::Bitmap(), calibration);
}

// The six values the overlay shows, top to bottom.
std::vector<std::string> values(const DebugOverlay& overlay) {
    using platform::ExifKey::apertureValue, platform::ExifKey::brightnessValue, platform::ExifKey::exposureBiasValue,
        platform::ExifKey::exposureTime;
    return {overlay.exifValue(apertureValue), overlay.exifValue(brightnessValue), overlay.exifValue(exposureBiasValue),
            overlay.exifValue(exposureTime), overlay.isoValue(), overlay.containsDistorionData()};
}

}  // namespace

// Whatever the frame carries, each row shows a number of the right kind, with one to four fraction
// digits and grouped thousands, or "--"; the last row tells the distortion table's presence.
TEST(DebugOverlay, ShowsNumbersOfTheRightKindAndDashesForAnythingElse) {
    platform::ManualClock clock;
    platform::av::CaptureDevice::setAvailableDevices({});
    const auto session = CaptureSession::make(CaptureSessionConfiguration());
    const DebugOverlay overlay(session);
    using platform::ExifKey::apertureValue, platform::ExifKey::brightnessValue, platform::ExifKey::exposureBiasValue,
        platform::ExifKey::exposureTime, platform::ExifKey::isoSpeedRatings;
    struct Case {
        const char* name;
        std::optional<CameraBuffer> frame;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {"no frame yet", std::nullopt, {"--", "--", "--", "--", "--", "Unknown"}},
        {"no EXIF", frameWith(std::nullopt, std::vector<std::uint8_t>{}), {"--", "--", "--", "--", "--", "True"}},
        {"EXIF that is not a dictionary", frameWith(std::vector<std::uint8_t>{1, 2}), {"--", "--", "--", "--", "--", "False"}},
        {"numbers",
         frameWith(ExifDictionary{{apertureValue, 2.275}, {brightnessValue, -1.234567}, {exposureBiasValue, 0.0},
                                  {exposureTime, 1.0 / 30}, {isoSpeedRatings, std::vector<double>{1600, 100}}},
                   std::vector<std::uint8_t>(168, 0)),
         {"2.275", "-1.2346", "0.0", "0.0333", "1,600.0", "True"}},
        {"text and other kinds",
         frameWith(ExifDictionary{{apertureValue, std::string("f/2.2")}, {brightnessValue, std::vector<double>{3}},
                                  {exposureTime, std::string("1/30")}, {isoSpeedRatings, std::vector<double>{}}}),
         {"--", "--", "--", "--", "--", "False"}},
        {"ISO as a number", frameWith(ExifDictionary{{isoSpeedRatings, 100.0}}), {"--", "--", "--", "--", "--", "False"}},
    };
    for (const auto& c : cases) {
        session->cameraBuffer = c.frame;
        EXPECT_EQ(values(overlay), c.shown) << c.name;
    }
}

// On the simulated phone the overlay follows the newest frame: the camera's own exposure values,
// each in its row beside its label, on a panel only as tall as its rows.
TEST(DebugOverlay, ReadsTheSimulatedCamerasFramesIntoItsRows) {
    PageRig rig(sceneOf({}));
    rig.show(DebugOverlay(rig.session));
    EXPECT_NE(rig.host->findText("Unknown"), nullptr);
    rig.runUntil(0.2);
    ASSERT_TRUE(rig.session->cameraBuffer.get());
    const std::vector<std::pair<std::string, std::string>> rows{
        {"Aperture:", "2.275"}, {"Exposure Bias:", "0.0"}, {"Exposure Time:", "0.0167"},
        {"ISO:", "125.0"},      {"DistortionData Present:", "True"},
    };
    for (const auto& [label, value] : rows) {
        const auto* labelNode = rig.host->findText(label);
        const auto* valueNode = rig.host->findText(value);
        ASSERT_TRUE(labelNode && valueNode) << label << " " << value << "\n" << rig.host->dump();
        EXPECT_NEAR(labelNode->frame().midY(), valueNode->frame().midY(), 3) << label;  // one row
        EXPECT_LT(labelNode->frame().maxX(), valueNode->frame().minX()) << label;
    }
    EXPECT_EQ(rig.host->findText("--"), nullptr);  // the brightness is a number too
    const auto* panel = rig.host->findName("RoundedRectangle");
    ASSERT_TRUE(panel);
    EXPECT_LT(panel->frame().height(), 300);
    EXPECT_DOUBLE_EQ(panel->frame().width(), 390);
}
