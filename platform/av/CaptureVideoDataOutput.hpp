#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/av/CaptureOutput.hpp"

namespace platform::av {

struct VideoSettings {
    std::optional<std::uint32_t> pixelFormatType;  // the pixel-format-type key
    bool operator==(const VideoSettings&) const = default;
};

// Video frames as sample buffers with BGRA pixel buffers.
class CaptureVideoDataOutput : public CaptureOutput {
public:
    CaptureVideoDataOutput();
    MediaType outputMediaType() const override { return MediaType::video; }

    const std::vector<std::uint32_t>& availableVideoPixelFormatTypes() const { return available_; }
    VideoSettings videoSettings() const;
    void setVideoSettings(VideoSettings settings);
    bool alwaysDiscardsLateVideoFrames() const;
    void setAlwaysDiscardsLateVideoFrames(bool discards);

    // The formats outputs made from now on offer (a test can take BGRA away).
    static void setDefaultAvailablePixelFormatTypes(std::vector<std::uint32_t> formats);
    static std::vector<std::uint32_t> defaultAvailablePixelFormatTypes();

private:
    std::vector<std::uint32_t> available_;
    mutable std::mutex settingsMutex_;
    VideoSettings settings_;
    bool discardsLate_ = true;
};

}  // namespace platform::av
