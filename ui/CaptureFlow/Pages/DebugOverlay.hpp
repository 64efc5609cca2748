#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/foundation/NumberFormatter.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/View.hpp"

namespace ovrix {

// A development readout of the session's newest camera frame: five exposure values the camera
// attached to it as EXIF data (aperture, brightness, exposure bias, exposure time, ISO) and whether its
// calibration carries a lens-distortion table, on a translucent black panel. Labels come from the host
// app's strings table; values are numbers in the user's locale with one to four fraction digits, or
// "--" where the frame has no such value or one of another kind. Rebuilt at every change the session
// publishes. Nothing in the flow shows it.
class DebugOverlay : public platform::View<DebugOverlay> {
public:
    explicit DebugOverlay(std::shared_ptr<CaptureSession> session);

    // The number under an EXIF key (platform::ExifKey), formatted, or "--".
    std::string exifValue(std::string_view key) const;
    // The first ISO speed rating, formatted, or "--".
    std::string isoValue() const;
    // "True" or "False" for the newest frame's lens-distortion table; "Unknown" without a frame.
    std::string containsDistorionData() const;

    platform::AnyView body() const override;

private:
    std::string formatted(double number) const;

    platform::ObservedObject<CaptureSession> session;
    platform::NumberFormatter formatter;
};

struct DebugOverlay_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
