/*
 * Builds a synthetic camera frame for each request, from a flat colour or a stretched picture, and
 * leaves out or damages the parts that the faults set for that frame number name. A mutex guards
 * the fault table and the request log; the picture, colour and intrinsics are const and are read
 * without it.
 */
#include "testing/doubles/ScriptedFrameSource.hpp"

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/ExifDictionary.hpp"

namespace platform::av {

ScriptedFrameSource::ScriptedFrameSource(IntrinsicMatrix intrinsics, platform::Color color)
    : intrinsics_(intrinsics), color_(color) {}

// The clear colour is only a filler: frames use the picture whenever there is one.
ScriptedFrameSource::ScriptedFrameSource(IntrinsicMatrix intrinsics, platform::Bitmap picture)
    : intrinsics_(intrinsics), color_(platform::Color::clear()), picture_(std::move(picture)) {}

namespace {

platform::Bitmap seen(const platform::Bitmap& picture, const FrameRequest& request) {
    // An unmirrored picture of the right size is returned as it is, without being redrawn.
    if (!request.mirrored && picture.pixelWidth() == request.width && picture.pixelHeight() == request.height) {
        return picture;
    }
    platform::Canvas canvas(request.width, request.height, 1);
    if (request.mirrored) {
        // Moves the origin to the right edge, then flips x: at width 720, picture x 100 lands at
        // 720 - 100 = 620.
        canvas.translate(request.width, 0);
        canvas.scaleBy(-1, 1);
    }
    canvas.drawImage(picture, platform::Rect(0, 0, request.width, request.height), platform::ImageFilter::fast);
    return canvas.makeBitmap();
}

}  // namespace

void ScriptedFrameSource::setFaults(std::int64_t frameNumber, Faults faults) {
    std::lock_guard lock(mutex_);
    // Replaces any faults set earlier for this number. Entries are not used up, so they apply
    // again whenever the number recurs.
    faults_[frameNumber] = faults;
}

std::vector<FrameRequest> ScriptedFrameSource::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

CapturedFrame ScriptedFrameSource::captureFrame(const FrameRequest& request) {
    Faults faults;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // Copied out so that the frame is built without the lock; a number with no entry keeps the
        // fault-free defaults.
        if (const auto found = faults_.find(request.frameNumber); found != faults_.end()) faults = found->second;
    }
    std::map<std::string, SampleBufferAttachment, std::less<>> attachments;
    if (request.deliversIntrinsicMatrix && !faults.noIntrinsicMatrix) {
        auto bytes = intrinsics_.attachmentBytes();
        // Cuts the matrix attachment short while still delivering it, unlike the missing-matrix
        // fault, which leaves out the key.
        if (faults.shortIntrinsicMatrix) bytes.resize(40);
        attachments.emplace(std::string(sampleBufferAttachmentKeyCameraIntrinsicMatrix), std::move(bytes));
    }
    if (!faults.noExif) {
        attachments.emplace(std::string(imagePropertyExifDictionary),
                            platform::ExifDictionary{{platform::ExifKey::exposureTime, 1.0 / 60},
                                                     {platform::ExifKey::isoSpeedRatings, std::vector<double>{100}}});
    }
    std::optional<PixelBuffer> pixels;
    // Without pixels the sample buffer is still made, with its time stamp and attachments.
    if (!faults.noPixelBuffer) {
        pixels.emplace(picture_ ? seen(*picture_, request) : platform::Bitmap::filled(request.width, request.height, color_),
                       !faults.unconvertiblePixels);
    }

    CapturedFrame frame;
    if (!faults.noVideo) {
        frame.video = std::make_shared<SampleBuffer>(request.presentationTimeStamp, std::move(pixels), std::move(attachments));
    }
    // The dropped flag is separate from the frame itself: set alone, it is reported alongside a
    // video buffer that is still present.
    frame.videoDropped = faults.videoDropped;
    if (request.depthFormat && !faults.noDepth) {
        auto depth = std::make_shared<DepthData>();
        depth->depthDataType = request.depthFormat->mediaSubType;
        depth->depthDataMap = {2, 2, {1.5f, 1.5f, 1.5f, 1.5f}};
        if (!faults.noCalibration) {
            auto calibration = std::make_shared<CameraCalibrationData>();
            // The same matrix as in the video attachment, not rescaled to the reference dimensions
            // below.
            calibration->intrinsicMatrix = intrinsics_;
            calibration->intrinsicMatrixReferenceDimensions = {4000, 3000};
            // The exact middle of the reference dimensions: 4000 / 2 and 3000 / 2.
            calibration->lensDistortionCenter = {2000, 1500};
            calibration->lensDistortionLookupTable = std::vector<std::uint8_t>(40, 0);
            depth->cameraCalibrationData = std::move(calibration);
        }
        frame.depth = std::move(depth);
    }
    frame.depthDropped = faults.depthDropped;
    return frame;
}

}  // namespace platform::av
