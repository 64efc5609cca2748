/*
 * Declares a capture output for depth data with two switches, filtering and late discard, both on
 * by default.
 */
#pragma once

#include "platform/av/CaptureOutput.hpp"

namespace platform::av {

// Depth frames (float32 metres) with the camera's calibration.
class CaptureDepthDataOutput : public CaptureOutput {
public:
    MediaType outputMediaType() const override { return MediaType::depthData; }

    bool isFilteringEnabled() const;
    void setFilteringEnabled(bool enabled);
    bool alwaysDiscardsLateDepthData() const;
    void setAlwaysDiscardsLateDepthData(bool discards);

private:
    // Mutable so that the const getters can lock it; guards both flags below.
    mutable std::mutex settingsMutex_;
    bool filtering_ = true;
    bool discardsLate_ = true;
};

}  // namespace platform::av
