#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/av/MediaTime.hpp"
#include "platform/av/PixelBuffer.hpp"
#include "platform/graphics/ExifDictionary.hpp"

namespace platform::av {

// Attachment keys of a video sample buffer.
inline constexpr std::string_view sampleBufferAttachmentKeyCameraIntrinsicMatrix = "CameraIntrinsicMatrix";
inline constexpr std::string_view imagePropertyExifDictionary = "{Exif}";

// An attached value: raw bytes (the intrinsic matrix) or a dictionary (EXIF).
using SampleBufferAttachment = std::variant<std::vector<std::uint8_t>, platform::ExifDictionary>;

// One captured video frame: its time, its pixels (which can be missing) and its attachments.
// Immutable once made; shared between queues.
class SampleBuffer {
public:
    SampleBuffer(MediaTime presentationTimeStamp, std::optional<PixelBuffer> imageBuffer,
                 std::map<std::string, SampleBufferAttachment, std::less<>> attachments = {})
        : time_(presentationTimeStamp), image_(std::move(imageBuffer)), attachments_(std::move(attachments)) {}

    MediaTime presentationTimeStamp() const { return time_; }
    const std::optional<PixelBuffer>& imageBuffer() const { return image_; }
    // The attachment under `key`, or nothing.
    const SampleBufferAttachment* attachment(std::string_view key) const {
        const auto found = attachments_.find(key);
        return found == attachments_.end() ? nullptr : &found->second;
    }

private:
    MediaTime time_;
    std::optional<PixelBuffer> image_;
    std::map<std::string, SampleBufferAttachment, std::less<>> attachments_;
};

}  // namespace platform::av
