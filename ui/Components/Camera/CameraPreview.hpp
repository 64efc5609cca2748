#pragma once

#include <memory>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The bottom layer of the capture flow, over the whole screen (safe areas included): the theme's
// background colour; the session's latest camera picture once there is one; the theme's overlay
// colour; the session's pose overlay once there is one, fading in when inserted in an animated
// change. Both pictures fill the screen with their aspect ratio kept and are cut equally on both
// sides, so an overlay of the picture's pixel size lines up with it. Their accessibility labels are
// the keys "Raw Camera feed" and "Camera feed" in the host app's strings table.
//
// New pictures go straight to the bridged views that show them: only the arrival of the first
// picture and the first overlay evaluates this view again.
struct CameraPreview : platform::View<CameraPreview> {
    explicit CameraPreview(std::shared_ptr<CaptureSession> session);

    platform::AnyView body() const override;

    platform::Environment<OvrixThemeConfiguration> theme;
    std::shared_ptr<CaptureSession> session;

private:
    platform::State<bool> hasRawFrame;
    platform::State<bool> hasPreviewFrame;
};

struct CameraPreview_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
