/*
 * Renders the simulated camera's frames and tries to have the next ones ready early. captureFrame
 * wraps takeFrame, which turns the request into a Shot, takes a matching drawing made ahead or
 * draws one itself, registers and packs the result, and then lets drawAhead queue the following
 * frames. The list of pending drawings and the request history are shared under aheadMutex_, while
 * each easel's buffers have their own mutex. Queued drawings use the camera object, so it must
 * outlive them.
 */
#include "platform/sim/SceneDepthCamera.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/ExifDictionary.hpp"
#include "platform/sim/SceneRenderer.hpp"

namespace platform::sim {
namespace {

using platform::av::VideoOrientation;

// The niceness of a thread drawing a frame ahead (on Linux, setpriority on 0 sets the calling thread's).
constexpr int kDrawingAheadNiceness = 10;

// Turns the portrait picture for a landscape or upside-down connection.
platform::Bitmap orient(const platform::Bitmap& portrait, VideoOrientation orientation, int width, int height,
                        std::optional<platform::FrameBuffers>& frames) {
    // The upright picture is passed on as it is; width, height and the second set of buffers play
    // no part.
    if (orientation == VideoOrientation::portrait) return portrait;
    return platform::FrameBuffers::ofSize(frames, width, height, 1).draw(false, [&](platform::Canvas& canvas) {
        // Transparent where the turned picture does not reach, as on a new canvas.
        canvas.setBlendMode(platform::BlendMode::clear);
        // The buffers are kept between frames, so without this an earlier picture could show
        // around the turned one.
        canvas.fill(platform::Path::rect({0, 0, static_cast<double>(width), static_cast<double>(height)}),
                    platform::Color::black());
        // Left on clear, the blend mode would make the drawing below erase instead of paint.
        canvas.setBlendMode(platform::BlendMode::normal);
        // Moving the origin to the centre first makes the turn pivot there, and the picture is
        // then drawn centred on it. A 720 × 1280 picture turned by 90 degrees so covers 1280 × 720
        // exactly.
        canvas.translate(width / 2.0, height / 2.0);
        const double degrees = orientation == VideoOrientation::portraitUpsideDown ? 180
                               : orientation == VideoOrientation::landscapeRight  ? -90
                                                                                  : 90;
        canvas.rotate(platform::Angle::degrees(degrees));
        canvas.drawImage(portrait, {-portrait.pixelWidth() / 2.0, -portrait.pixelHeight() / 2.0,
                                    static_cast<double>(portrait.pixelWidth()),
                                    static_cast<double>(portrait.pixelHeight())});
    });
}

// The same turn as `orient` for a depth map.
platform::av::DepthDataMap orientDepth(const platform::av::DepthDataMap& portrait, VideoOrientation orientation) {
    if (orientation == VideoOrientation::portrait) return portrait;
    platform::av::DepthDataMap out;
    const bool landscape = orientation != VideoOrientation::portraitUpsideDown;
    // A quarter turn swaps the sides but keeps the number of samples, so the output needs the same
    // storage as the input.
    out.width = landscape ? portrait.height : portrait.width;
    out.height = landscape ? portrait.width : portrait.height;
    out.depths.resize(portrait.depths.size());
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Goes through the output and looks up the source of each sample, so every cell is
            // filled exactly once. For a map 2 wide and 3 high, output (0, 0) comes from (1, 0)
            // for landscapeRight, from (0, 2) for the other landscape, and from (1, 2) upside
            // down.
            int sx = 0, sy = 0;
            if (orientation == VideoOrientation::portraitUpsideDown) {
                sx = portrait.width - 1 - x, sy = portrait.height - 1 - y;
            } else if (orientation == VideoOrientation::landscapeRight) {
                sx = portrait.width - 1 - y, sy = x;  // turned a quarter counterclockwise
            } else {
                sx = y, sy = portrait.height - 1 - x;  // a quarter clockwise
            }
            // Rows follow each other without padding; the cast comes first so that the index is
            // computed as size_t, not int.
            out.depths[static_cast<std::size_t>(y) * out.width + x] = portrait.at(sx, sy);
        }
    }
    return out;
}

std::vector<std::uint8_t> floatBytes(const std::vector<float>& values) {
    // Four bytes per float in the machine's own byte order: the 42 entries of a lens table become
    // 168 bytes.
    std::vector<std::uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

platform::ExifDictionary exifFor(double brightness) {
    return {
        {platform::ExifKey::exposureTime, 1.0 / 60},
        {platform::ExifKey::shutterSpeedValue, 5.907},
        {platform::ExifKey::fNumber, 2.2},
        {platform::ExifKey::apertureValue, 2.275},
        {platform::ExifKey::brightnessValue, brightness},
        {platform::ExifKey::exposureBiasValue, 0.0},
        {platform::ExifKey::isoSpeedRatings, std::vector<double>{125}},
        {platform::ExifKey::focalLength, 2.71},
        {platform::ExifKey::lensModel, std::string("front depth camera 2.71mm f/2.2")},
    };
}

}  // namespace

SceneDepthCamera::SceneDepthCamera(std::shared_ptr<const SceneTimeline> timeline,
                                   std::function<double(platform::TimePoint)> sceneTime,
                                   std::shared_ptr<SceneBodyPoseDetector> detector)
    : timeline_(std::move(timeline)),
      sceneTime_(std::move(sceneTime)),
      detector_(std::move(detector)),
      calibration_(std::make_shared<const platform::av::CameraCalibrationData>(calibration())),
      aheadQueues_(makeAheadQueues()) {}

SceneDepthCamera::~SceneDepthCamera() {
    // Their blocks draw with this camera's members.
    for (const Ahead& ahead : ahead_) ahead.drawn.wait();
}

std::vector<platform::DispatchQueue> SceneDepthCamera::makeAheadQueues() {
    std::vector<platform::DispatchQueue> queues;
    for (std::size_t i = 0; i < framesDrawnAhead; ++i) {
        queues.emplace_back("sim.drawAhead");
        // Work done early: it gives way to the threads that deliver frames now.
        queues.back().async([] { setpriority(PRIO_PROCESS, 0, kDrawingAheadNiceness); });
    }
    return queues;
}

platform::av::CameraCalibrationData SceneDepthCamera::calibration() {
    platform::av::CameraCalibrationData data;
    const CameraIntrinsics portrait;
    // The x and y values trade places because the default intrinsics describe an upright picture
    // and the calibration a landscape sensor. The reference dimensions below are swapped for the
    // same reason and must stay in step.
    data.intrinsicMatrix = platform::av::IntrinsicMatrix::pinhole(
        static_cast<float>(portrait.fy), static_cast<float>(portrait.fx), static_cast<float>(portrait.py),
        static_cast<float>(portrait.px));
    data.intrinsicMatrixReferenceDimensions = {static_cast<double>(portrait.height), static_cast<double>(portrait.width)};
    data.lensDistortionCenter = {641.25, 359.5};
    std::vector<float> table(42), inverse(42);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Runs from 0 at the centre to exactly 1 at the last entry, hence the division by 41.
        // Entry 20 has r ≈ 0.488, which gives about 0.0074 in the first table; the last entries
        // are 0.031 and -0.030.
        const double r = static_cast<double>(i) / (table.size() - 1);
        table[i] = static_cast<float>(0.031 * r * r);
        inverse[i] = static_cast<float>(-0.030 * r * r);
    }
    data.lensDistortionLookupTable = floatBytes(table);
    data.inverseLensDistortionLookupTable = floatBytes(inverse);
    data.pixelSize = 0.001f;
    return data;
}

PinholeCamera SceneDepthCamera::cameraAt(double time, bool mirrored) const {
    return cameraFor(timeline_->stateAt(time), mirrored);
}

PinholeCamera SceneDepthCamera::cameraFor(const SceneState& state, bool mirrored) const {
    // Built from a state already sampled, so the drawing, the attachments and the registered
    // record of one frame share the same view.
    return PinholeCamera(CameraIntrinsics{}, timeline_->scene().cameraHeight, state.gravity, mirrored);
}

// A Shot must hold whatever varies from request to request and affects the drawing: takeDrawnAhead
// compares whole shots, and a value left out would let a picture drawn with other settings pass as
// a match.
SceneDepthCamera::Shot SceneDepthCamera::shotFor(const platform::av::FrameRequest& request, platform::TimePoint time) const {
    Shot shot;
    shot.state = timeline_->stateAt(sceneTime_ ? sceneTime_(time) : 0);
    shot.mirrored = request.mirrored;
    shot.orientation = request.orientation;
    shot.width = request.width;
    shot.height = request.height;
    if (request.depthFormat) {
        // The depth map is delivered in the picture's orientation, at the depth format's resolution.
        shot.depthWidth = std::max(1, static_cast<int>(request.depthFormat->height));
        shot.depthHeight = std::max(1, static_cast<int>(request.depthFormat->width));
    }
    return shot;
}

SceneDepthCamera::Drawn SceneDepthCamera::draw(const Shot& shot, Easel& easel) {
    const Scene& scene = timeline_->scene();
    const PinholeCamera camera = cameraFor(shot.state, shot.mirrored);
    Drawn drawn{shot, {}, std::nullopt};
    {
        // Covers both rendering and turning, as each writes into this easel's buffers. Sessions
        // drawing on request share the last easel and take turns here; depth uses no easel and is
        // rendered after the lock is released.
        std::lock_guard lock(easel.mutex);
        const platform::Bitmap portrait = SceneRenderer::renderPicture(scene, shot.state, camera, easel.portrait);
        drawn.picture = orient(portrait, shot.orientation, shot.width, shot.height, easel.turned);
    }
    if (shot.depthWidth > 0) {
        drawn.depth = orientDepth(SceneRenderer::renderDepth(scene, shot.state, camera, shot.depthWidth, shot.depthHeight),
                                  shot.orientation);
    }
    return drawn;
}

std::optional<SceneDepthCamera::Drawn> SceneDepthCamera::takeDrawnAhead(const Shot& shot, platform::TimePoint time) {
    // Drawings for earlier times are of no use any more; they are waited for outside the lock.
    std::deque<Ahead> passed;
    std::future<Drawn> ahead;
    {
        std::lock_guard lock(aheadMutex_);
        // Stops at the first later entry. With drawings for times 2 and 3 pending, a request for 3
        // discards the first and takes the second, while a request for 1 leaves both.
        while (!ahead_.empty() && ahead_.front().time <= time) {
            // Moving the future out leaves the entry's own future invalid, which is why the loop
            // below checks valid() before waiting.
            if (ahead_.front().time == time) ahead = std::move(ahead_.front().drawn);
            passed.push_back(std::move(ahead_.front()));
            ahead_.pop_front();
        }
    }
    // Once out of ahead_, these drawings are no longer covered by the destructor's wait, so they
    // have to finish here.
    for (const Ahead& unused : passed) {
        if (unused.drawn.valid()) unused.drawn.wait();
    }
    if (!ahead.valid()) return std::nullopt;
    // Waits if the drawing is still running, and rethrows whatever it threw, so running out of
    // memory on a drawing thread reaches captureFrame like a failure on this one.
    Drawn drawn = ahead.get();
    // The time was right but the request may have changed its size, orientation, mirroring or
    // depth since; the caller then draws afresh.
    if (!(drawn.shot == shot)) return std::nullopt;
    return drawn;
}

// It takes three evenly spaced requests to start. At 0, 33 and 66 ms the first has no predecessor,
// the second has no equal step before it, and the third queues 99 and 132. The request at 99 then
// finds 132 pending and adds only 165. The history is updated even when nothing is queued, so an
// uneven step delays drawing ahead until two equal steps follow each other again.
void SceneDepthCamera::drawAhead(const platform::av::FrameRequest& request) {
    std::lock_guard lock(aheadMutex_);
    const auto previous = std::exchange(lastRequest_, request.time);
    if (!previous) return;
    const platform::Duration step = request.time - *previous;
    const platform::Duration lastStep = std::exchange(lastStep_, step);
    // Only while frames come exactly a step apart (a virtual clock): on a real clock the times jitter,
    // and a drawing made ahead would never be the frame asked for.
    if (step <= platform::Duration::zero() || step != lastStep) return;
    for (std::size_t k = 1; k <= framesDrawnAhead; ++k) {
        const platform::TimePoint time = request.time + step * static_cast<int>(k);
        if (std::any_of(ahead_.begin(), ahead_.end(), [&](const Ahead& a) { return a.time == time; })) continue;
        // An easel no other drawing ahead uses (the last one is left for frames drawn on request).
        std::size_t easel = 0;
        while (std::any_of(ahead_.begin(), ahead_.end(), [&](const Ahead& a) { return a.easel == easel; })) ++easel;
        // Every easel for early drawings is taken by a pending entry, so no further frame can be
        // started now.
        if (easel >= framesDrawnAhead) break;
        // Assumes that the coming request keeps the current settings; if it does not,
        // takeDrawnAhead rejects the result.
        const Shot next = shotFor(request, time);
        // Shared because a std::promise cannot be copied, whereas a block holding a pointer to it
        // can.
        auto promise = std::make_shared<std::promise<Drawn>>();
        // Listed before its block is queued, so no drawing can run that the destructor does not
        // know of.
        ahead_.push_back({time, easel, promise->get_future()});
        try {
            aheadQueues_[easel].async([this, next, easel, promise] {
                try {
                    // Runs later on the queue's thread without aheadMutex_, so it works on its own
                    // copy of the shot and locks just the easel.
                    promise->set_value(draw(next, easels_[easel]));
                } catch (...) {
                    // Hands the failure to whoever collects this frame instead of letting it
                    // escape on the queue's thread.
                    promise->set_exception(std::current_exception());
                }
            });
        } catch (...) {
            // Not queued (no memory for the block): nothing will keep that promise, so nobody may
            // wait for it; the frame is drawn when it is asked for.
            ahead_.pop_back();
            throw;
        }
    }
}

platform::av::CapturedFrame SceneDepthCamera::captureFrame(const platform::av::FrameRequest& request) {
    try {
        // Only a failed allocation becomes a dropped frame; other exceptions pass on to the
        // caller.
        return takeFrame(request);
    } catch (const std::bad_alloc&) {
        // No memory for the frame's pictures (here or drawn ahead): the camera could not deliver this
        // frame, as one out of buffers drops it, and goes on with the next.
        platform::av::CapturedFrame dropped;
        dropped.videoDropped = true;
        dropped.depthDropped = request.depthFormat.has_value();
        return dropped;
    }
}

platform::av::CapturedFrame SceneDepthCamera::takeFrame(const platform::av::FrameRequest& request) {
    const Shot shot = shotFor(request, request.time);
    std::optional<Drawn> drawn = takeDrawnAhead(shot, request.time);
    // drawAhead stops short of the last easel, so a frame drawn here does not wait for one being
    // drawn ahead.
    if (!drawn) drawn = draw(shot, easels_.back());
    const SceneState& state = shot.state;
    const PinholeCamera camera = cameraFor(state, shot.mirrored);
    const platform::Bitmap& picture = drawn->picture;
    // The camera describes the upright picture, so its joint positions would not fit a turned one.
    // Registering comes before the frame is returned, so the record is there when the receiver
    // asks for poses.
    if (detector_ && request.orientation == VideoOrientation::portrait) detector_->registerPicture(picture, state, camera);

    std::map<std::string, platform::av::SampleBufferAttachment, std::less<>> attachments;
    if (request.deliversIntrinsicMatrix) {
        const auto& k = camera.intrinsics();
        // The optical centre's coordinates swap when the frame is not taller than it is wide,
        // following the turned picture.
        const bool portraitFrame = request.width < request.height;
        attachments.emplace(std::string(platform::av::sampleBufferAttachmentKeyCameraIntrinsicMatrix),
                            platform::av::IntrinsicMatrix::pinhole(
                                static_cast<float>(k.fx), static_cast<float>(k.fy),
                                static_cast<float>(portraitFrame ? k.px : k.py),
                                static_cast<float>(portraitFrame ? k.py : k.px))
                                .attachmentBytes());
    }
    // `people` holds only those present at this moment, so the value changes as someone enters or
    // leaves.
    const double brightness = state.people.empty() ? 2.6 : 2.3;
    attachments.emplace(std::string(platform::av::imagePropertyExifDictionary), exifFor(brightness));

    platform::av::CapturedFrame frame;
    frame.video = std::make_shared<platform::av::SampleBuffer>(request.presentationTimeStamp,
                                                               platform::av::PixelBuffer(picture), std::move(attachments));
    if (request.depthFormat) {
        auto depth = std::make_shared<platform::av::DepthData>();
        depth->depthDataType = request.depthFormat->mediaSubType;
        // Dereferencing is sound because a request with a depth format gives the shot a depth
        // width of at least 1, for which draw fills the map.
        depth->depthDataMap = std::move(*drawn->depth);
        depth->cameraCalibrationData = calibration_;
        frame.depth = std::move(depth);
    }
    // Comes last: takeDrawnAhead has by now removed the used entries, which frees their easels for
    // the next frames, and the drawing overlaps with the receiver's work on this one.
    drawAhead(request);
    return frame;
}

}  // namespace platform::sim
