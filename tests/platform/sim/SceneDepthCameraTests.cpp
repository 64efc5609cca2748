#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/sim/SceneDepthCamera.hpp"
#include "platform/sim/SceneRenderer.hpp"
#include "platform/sim/SimulatedDevice.hpp"

using namespace platform::sim;
namespace av = platform::av;

namespace {

// The phone tilts towards level and the person walks in: every frame differs from the last.
std::shared_ptr<const SceneTimeline> walkIn() {
    return std::make_shared<SceneTimeline>(std::make_shared<const Scene>(SimulatedDevice::shippedScene("good-capture")));
}

// A camera whose scene time is the clock's.
SceneDepthCamera camera() {
    return SceneDepthCamera(walkIn(), [](platform::TimePoint t) {
        return std::chrono::duration<double>(t.time_since_epoch()).count();
    });
}

av::FrameRequest request(int frame, av::VideoOrientation orientation) {
    av::FrameRequest r;
    r.frameNumber = frame;
    r.time = platform::TimePoint(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(frame * 0.1)));
    r.orientation = orientation;
    const bool landscape = orientation == av::VideoOrientation::landscapeLeft ||
                           orientation == av::VideoOrientation::landscapeRight;
    r.width = landscape ? 1280 : 720;
    r.height = landscape ? 720 : 1280;
    r.mirrored = true;
    return r;
}

platform::Bitmap pictureOf(const av::CapturedFrame& frame) { return frame.video->imageBuffer()->pixels(); }

std::vector<std::uint8_t> bytesOf(const platform::Bitmap& b) {
    return {b.data(), b.data() + b.bytesPerRow() * static_cast<std::size_t>(b.pixelHeight())};
}

}  // namespace

// A frame a consumer still holds keeps its pixels while the camera goes on; every frame, drawn over
// memory an earlier one left, is the picture a camera drawing its first frame (into new memory) makes.
TEST(SceneDepthCamera, AHeldFrameKeepsItsPixelsAndEveryFrameIsAsIfDrawnAfresh) {
    const av::VideoOrientation orientations[] = {av::VideoOrientation::portrait, av::VideoOrientation::landscapeRight,
                                                  av::VideoOrientation::portraitUpsideDown};
    constexpr int kStart = 30;  // walking in, the phone still tilting
    for (const auto orientation : orientations) {
        SCOPED_TRACE(static_cast<int>(orientation));
        auto kept = camera();
        for (int i = 0; i < kStart; i += 10) kept.captureFrame(request(i, orientation));  // used memory
        const platform::Bitmap held = pictureOf(kept.captureFrame(request(kStart, orientation)));
        const auto heldBytes = bytesOf(held);
        std::vector<std::uint8_t> previous = heldBytes;
        for (int frame = kStart + 1; frame <= kStart + 5; ++frame) {
            const platform::Bitmap picture = pictureOf(kept.captureFrame(request(frame, orientation)));
            const auto bytes = bytesOf(picture);
            EXPECT_NE(bytes, previous) << "frame " << frame;
            previous = bytes;
            auto fresh = camera();
            EXPECT_TRUE(bytes == bytesOf(pictureOf(fresh.captureFrame(request(frame, orientation))))) << "frame " << frame;
        }
        EXPECT_TRUE(bytesOf(held) == heldBytes);
    }
}

// The empty room's picture and depth follow the phone's tilt, also back to where it was.
TEST(SceneRenderer, TheEmptyRoomFollowsThePhoneBackAndForth) {
    const Scene room;
    const SceneState state = room.stateAt(0);
    const PinholeCamera level(CameraIntrinsics{}, 1.0, {0, -1, 0}, true);
    const PinholeCamera tilted(CameraIntrinsics{}, 1.0, {0, -0.97, -0.24}, true);
    std::optional<platform::FrameBuffers> frames;
    auto picture = [&](const PinholeCamera& camera) {
        return bytesOf(SceneRenderer::renderPicture(room, state, camera, frames));
    };
    auto depths = [&](const PinholeCamera& camera) { return SceneRenderer::renderDepth(room, state, camera, 90, 160).depths; };
    const auto levelPicture = picture(level);
    const auto levelDepths = depths(level);
    EXPECT_NE(picture(tilted), levelPicture);
    EXPECT_NE(depths(tilted), levelDepths);
    EXPECT_TRUE(picture(level) == levelPicture);
    EXPECT_EQ(depths(level), levelDepths);
    EXPECT_NE(SceneRenderer::renderDepth(room, state, level, 45, 80).depths.size(), levelDepths.size());
}
