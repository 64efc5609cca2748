#pragma once
#include <memory>

#include "CaptureSample.hpp"

namespace gallery {

// The flow's step pages over the camera preview: the positioning, posing and recording pages each come
// on screen when the session reaches their step, as the root view's pager shows them, and drive the
// capture. Leveling has no page here: its step is started as soon as the session is in it.
CaptureSample::Screen stepPagesScreen(const std::shared_ptr<ovrix::CaptureSession>& session);

}  // namespace gallery
