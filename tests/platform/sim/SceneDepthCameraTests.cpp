#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <latch>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/GlobalThreadCount.hpp"
#include "platform/sim/SceneDepthCamera.hpp"
#include "platform/sim/SceneRenderer.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "tests/support/memory/LargeAllocationsFail.hpp"
#include "tests/support/memory/MallocFails.hpp"
#include "tests/support/memory/NthAllocationFails.hpp"

using namespace platform::sim;
namespace av = platform::av;

namespace {

// The phone tilts towards level and the person walks in: every frame differs from the last.
std::shared_ptr<const SceneTimeline> walkIn() {
    return std::make_shared<SceneTimeline>(std::make_shared<const Scene>(SimulatedWorld::shippedScene("good-capture")));
}

// The scene time of a camera whose scene time is the clock's.
double clockSeconds(platform::TimePoint t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

SceneDepthCamera camera() { return SceneDepthCamera(walkIn(), clockSeconds); }

av::FrameRequest request(int frame, av::VideoOrientation orientation) {
    av::FrameRequest r;
    r.frameNumber = frame;
    r.time = platform::TimePoint(std::chrono::milliseconds(frame * 100));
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
            // Said to be opaque without a look, and so it is.
            if (orientation == av::VideoOrientation::portrait) {
                EXPECT_TRUE(picture.isOpaque());
                EXPECT_TRUE(platform::Bitmap::fromPremultipliedARGB(bytes, picture.pixelWidth(), picture.pixelHeight()).isOpaque());
            }
        }
        EXPECT_TRUE(bytesOf(held) == heldBytes);
    }
}

// The next frame is drawn ahead while the program goes on; whatever comes instead (the person
// steered, another orientation, a frame late or early, a depth map) is drawn as asked.
TEST(SceneDepthCamera, AFrameDrawnAheadIsTheFrameAskedForOrIsNotUsed) {
    const auto timeline = std::make_shared<SceneTimeline>(std::make_shared<const Scene>(SimulatedWorld::shippedScene("good-capture")));
    auto sceneTime = [](platform::TimePoint t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); };
    SceneDepthCamera kept(timeline, sceneTime);
    av::CaptureDeviceFormat depthFormat;
    depthFormat.mediaSubType = av::pixelFormatTypeDepthFloat32;
    depthFormat.width = 320;
    depthFormat.height = 180;
    struct Step {
        int frame;
        av::VideoOrientation orientation = av::VideoOrientation::portrait;
        bool steer = false;  // before the frame
        bool depth = false;
    };
    const Step steps[] = {{40}, {41}, {42}, {43, av::VideoOrientation::portrait, true}, {44},
                          {45, av::VideoOrientation::landscapeRight}, {46, av::VideoOrientation::landscapeRight},
                          {49, av::VideoOrientation::landscapeRight}, {50}, {51, av::VideoOrientation::portrait, false, true},
                          {52, av::VideoOrientation::portrait, false, true}, {53}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.frame);
        if (step.steer) timeline->steer({.distance = -0.4, .turn = 20});
        auto asked = request(step.frame, step.orientation);
        if (step.depth) asked.depthFormat = depthFormat;
        const av::CapturedFrame frame = kept.captureFrame(asked);
        SceneDepthCamera fresh(timeline, sceneTime);
        const av::CapturedFrame expected = fresh.captureFrame(asked);
        EXPECT_TRUE(bytesOf(pictureOf(frame)) == bytesOf(pictureOf(expected)));
        ASSERT_EQ(frame.depth != nullptr, step.depth);
        if (step.depth) {
            EXPECT_EQ(frame.depth->depthDataMap.depths, expected.depth->depthDataMap.depths);
        }
    }
}

// No memory for a frame's picture: the camera delivers that frame as one it could not deliver
// (video and depth dropped) rather than throw on the session's frame thread, and draws the next one
// as asked once there is memory again.
TEST(SceneDepthCamera, AFrameWithoutMemoryForItsPictureIsDeliveredAsDropped) {
    av::CaptureDeviceFormat depthFormat;
    depthFormat.mediaSubType = av::pixelFormatTypeDepthFloat32;
    depthFormat.width = 320;
    depthFormat.height = 180;
    auto asked = [&](int frame) {
        auto r = request(frame, av::VideoOrientation::portrait);
        r.depthFormat = depthFormat;
        return r;
    };
    auto kept = camera();
    av::CapturedFrame dropped;
    {
        const ovrix::testing::LargeAllocationsFail outOfMemory(720 * 1280);  // a quarter of the picture
        EXPECT_NO_THROW(dropped = kept.captureFrame(asked(30)));
    }
    EXPECT_TRUE(dropped.videoDropped);
    EXPECT_FALSE(dropped.video);
    EXPECT_TRUE(dropped.depthDropped);
    EXPECT_FALSE(dropped.depth);

    const av::CapturedFrame next = kept.captureFrame(asked(31));
    ASSERT_TRUE(next.video && next.depth);
    EXPECT_FALSE(next.videoDropped || next.depthDropped);
    auto fresh = camera();
    EXPECT_TRUE(bytesOf(pictureOf(next)) == bytesOf(pictureOf(fresh.captureFrame(asked(31)))));
}

// No memory for the blocks that draw the next frames ahead (among the last allocations a frame
// makes, which fail in turn): the camera never throws, and the next frames are delivered, drawn
// when asked for, never waiting for a drawing that was never queued.
TEST(SceneDepthCamera, ADrawingAheadThatCannotBeQueuedIsNotWaitedFor) {
    if (!ovrix::testing::MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    // Frames a step apart from the third on are drawn ahead, when the third is taken.
    auto upToTheThird = [] {
        auto kept = std::make_unique<SceneDepthCamera>(walkIn(), clockSeconds);
        kept->captureFrame(request(0, av::VideoOrientation::portrait));
        kept->captureFrame(request(1, av::VideoOrientation::portrait));
        return kept;
    };
    const av::FrameRequest third = request(2, av::VideoOrientation::portrait);
    upToTheThird()->captureFrame(third);  // what a first camera sets up
    std::size_t requests = 0;
    {
        auto counted = upToTheThird();
        const auto counting = ovrix::testing::MallocFails::atRequest(0);
        counted->captureFrame(third);
        requests = counting.requests();
    }
    // A camera's count can differ by a request or two: the window reaches well past drawing ahead.
    for (std::size_t k = requests + 2; k + 24 > requests; --k) {
        SCOPED_TRACE(k);
        auto kept = upToTheThird();
        av::CapturedFrame frame;
        {
            const auto outOfMemory = ovrix::testing::MallocFails::atRequest(k);
            EXPECT_NO_THROW(frame = kept->captureFrame(third));
        }
        for (int next : {3, 4}) {
            const auto asked = request(next, av::VideoOrientation::portrait);
            ASSERT_NO_THROW(frame = kept->captureFrame(asked)) << next;
            EXPECT_TRUE(frame.video && !frame.videoDropped) << next;
        }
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

namespace {

// Every thread of the background pool busy until let go, so that what is queued meanwhile runs only
// after it; once let go, waits until all of that has run.
class BusyPool {
public:
    BusyPool() : threads_(static_cast<std::ptrdiff_t>(platform::globalThreadCount())) { occupy(letGo_.get_future().share()); }
    ~BusyPool() {
        letGo_.set_value();
        std::promise<void> drained;
        occupy(drained.get_future().share());  // the pool takes blocks in order
        drained.set_value();
    }

private:
    void occupy(std::shared_future<void> until) {
        // Shared: a block may still be inside count_down() when the wait returns.
        const auto started = std::make_shared<std::latch>(threads_);
        for (std::ptrdiff_t i = 0; i < threads_; ++i) {
            platform::DispatchQueue::global().async([started, until] {
                started->count_down();
                until.wait();
            });
        }
        started->wait();
    }

    std::ptrdiff_t threads_;
    std::promise<void> letGo_;
};

}  // namespace

// Running out while the helping bands are queued leaves their bands to the calling thread: the map
// is whole, or the call throws having queued no band that would read it later. The pool is kept
// busy, so whatever the call queued runs after it returned.
TEST(SceneRenderer, BandsThatCannotBeQueuedForWantOfMemoryAreDrawnByTheCaller) {
    const Scene room;
    const SceneState state = room.stateAt(0);
    const PinholeCamera level(CameraIntrinsics{}, 1.0, {0, -1, 0}, true);
    auto depths = [&](int width) { return SceneRenderer::renderDepth(room, state, level, width, 160).depths; };
    const auto whole = depths(90);
    long made = 0;
    {
        const BusyPool busy;
        for (long n = 1;; ++n) {
            SCOPED_TRACE(n);
            (void)depths(45);  // the room keeps the last map it made: the next is made afresh
            std::optional<std::vector<float>> map;
            bool reached = false;
            {
                const ovrix::testing::NthAllocationFails fails(n);
                try {
                    map = depths(90);
                } catch (const std::bad_alloc&) {
                }
                reached = fails.reached();
            }
            if (map) {
                EXPECT_EQ(*map, whole);
                made += reached ? 1 : 0;
            }
            if (!reached) break;
        }
    }
    // Some of the calls ran out while queueing and still drew the whole map.
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(made, 0);
    }
}
