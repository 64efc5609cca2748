/*
 * Holds a video output's settings and the list of pixel formats offered to new outputs. Each
 * output guards its own settings with settingsMutex_, while the shared default list has a separate
 * mutex.
 */
#include "platform/av/CaptureVideoDataOutput.hpp"

namespace platform::av {
namespace {

std::mutex defaultsMutex;
// Built on first use. It returns a reference to the shared list, so callers must hold
// defaultsMutex for as long as they use it.
std::vector<std::uint32_t>& defaults() {
    static std::vector<std::uint32_t> formats{pixelFormatType420YpCbCr8BiPlanarVideoRange,
                                              pixelFormatType420YpCbCr8BiPlanarFullRange, pixelFormatType32BGRA};
    return formats;
}

}  // namespace

// Takes a copy of the defaults at construction, so setDefaultAvailablePixelFormatTypes has to be
// called before the output is made.
CaptureVideoDataOutput::CaptureVideoDataOutput() : available_(defaultAvailablePixelFormatTypes()) {}

VideoSettings CaptureVideoDataOutput::videoSettings() const {
    std::lock_guard lock(settingsMutex_);
    return settings_;
}
void CaptureVideoDataOutput::setVideoSettings(VideoSettings settings) {
    std::lock_guard lock(settingsMutex_);
    settings_ = settings;
}
bool CaptureVideoDataOutput::alwaysDiscardsLateVideoFrames() const {
    std::lock_guard lock(settingsMutex_);
    return discardsLate_;
}
void CaptureVideoDataOutput::setAlwaysDiscardsLateVideoFrames(bool discards) {
    std::lock_guard lock(settingsMutex_);
    discardsLate_ = discards;
}

void CaptureVideoDataOutput::setDefaultAvailablePixelFormatTypes(std::vector<std::uint32_t> formats) {
    std::lock_guard lock(defaultsMutex);
    defaults() = std::move(formats);
}
std::vector<std::uint32_t> CaptureVideoDataOutput::defaultAvailablePixelFormatTypes() {
    std::lock_guard lock(defaultsMutex);
    return defaults();
}

}  // namespace platform::av
