#pragma once

#include <cstdint>
#include <memory>

#include "platform/av/CaptureVideoDataOutput.hpp"

namespace ovrix {

// A new video data output delivering `pixelFormatType`. When the output does not offer that format
// the reason and the formats it offers are printed and there is no output, so the camera set-up
// fails as for a missing camera instead of ending the host's process.
std::shared_ptr<platform::av::CaptureVideoDataOutput> withPixelFormatType(std::uint32_t pixelFormatType);

}  // namespace ovrix
