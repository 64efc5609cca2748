#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <set>
#include <string>
#include <thread>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/motion/MotionSource.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Components/ContainerTesting.hpp"
#include "tests/ui/Components/Overlays/OverlayTesting.hpp"
#include "ui/Components/Level/LevelBar.hpp"
#include "ui/Components/Level/LevelLine.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;
using Level = MotionDetector::Level;

namespace {

// The bar and the guide line as the leveling step stacks them: the bar's centre 9 points per degree
// of vertical rotation below the middle (54 points for the 6 degrees between the tilt limits), in
// the middle while level; the line fixed in the middle.
struct LevelIndicator : View<LevelIndicator> {
    ObservedObject<CaptureSession> session;
    explicit LevelIndicator(std::shared_ptr<CaptureSession> s) : session(std::move(s)) {}
    AnyView body() const override {
        const bool level = session->levelResult.get() == Level::level;
        const double offset = level ? 0 : session->verticalRotation.get() * LevelBar::kHeight / 6;
        return GeometryReader([level, offset](const GeometryProxy& g) {
            return AnyView(ZStack({LevelBar(level ? LevelState::good : LevelState::bad)
                                       .padding()
                                       .position(g.size.width / 2, g.size.height / 2 + offset),
                                   LevelLine().padding()}));
        });
    }
};

// The scene's motion sensor, one reading per permit, so that an update runs on the motion queue only
// once the test lets it, never while the clock is serving the main queue. Tells how many main-queue
// blocks the update of each reading posts: one for the verdict, and before it one for a tilt that
// changed by a whole degree.
class SteppedMotion : public motion::MotionSource {
public:
    explicit SteppedMotion(std::shared_ptr<motion::MotionSource> scene) : scene_(std::move(scene)) {}
    bool isDeviceMotionAvailable() const override { return scene_->isDeviceMotionAvailable(); }
    TimeInterval defaultUpdateInterval() const override { return scene_->defaultUpdateInterval(); }
    motion::MotionReading read(TimePoint time) override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return permits_ > 0; });
        --permits_;
        motion::MotionReading reading = scene_->read(time);
        const auto& g = reading.motion->gravity;
        const double tilt = std::round(std::acos(g.z / std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z)) * 180 / M_PI - 90);
        posts_ = tilt == lastTilt_ ? 1 : 2;
        lastTilt_ = tilt;
        ++reads_;
        return reading;
    }
    void permit(int count = 1) {
        {
            std::lock_guard lock(mutex_);
            permits_ += count;
        }
        changed_.notify_all();
    }
    void release() { permit(1 << 30); }
    // The readings so far, and the blocks the last one's update posts.
    std::pair<int, std::size_t> reads() const {
        std::lock_guard lock(mutex_);
        return {reads_, posts_};
    }

private:
    std::shared_ptr<motion::MotionSource> scene_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int permits_ = 0;
    int reads_ = 0;
    std::size_t posts_ = 0;
    double lastTilt_ = 0;  // the detector's rotation before its first update
};

// A phone on the simulated device, its leveling step running, the indicator on its screen.
struct Leveling {
    ManualClock clock;
    sim::SimulatedWorld device;
    std::shared_ptr<SteppedMotion> motion;
    std::shared_ptr<CaptureSession> session = CaptureSession::make(CaptureSessionConfiguration());
    TreeHost host{applyTheme(LevelIndicator(session), overlayTheme()), {390, 844}, 1, {47, 0, 34, 0}};

    explicit Leveling(sim::Scene scene)
        : device(std::move(scene)), motion(std::make_shared<SteppedMotion>(motion::MotionSource::installed())) {
        motion::MotionSource::install(motion);
        session->state = CaptureSessionState::leveling;
        session->startStep();
    }
    // One motion update (every 0.02 s): it runs on its own queue and posts to the main queue; the
    // step waits for its blocks and runs them, so that no update is skipped and time stays exact.
    void step() {
        const int before = motion->reads().first;
        clock.advance(0.02);
        motion->permit();
        while (motion->reads().first == before) std::this_thread::yield();
        while (RunLoop::main().pendingBlockCount() < motion->reads().second) std::this_thread::yield();
        clock.runUntilIdle();
    }
    ~Leveling() { motion->release(); }  // a reading still waiting is let go as the step stops
    // Where the bar is drawn, and in which colour.
    Rect bar(bool& good) {
        const auto success = drawnFills(host, kSuccess);
        const auto error = drawnFills(host, kError);
        EXPECT_EQ(success.size() + error.size(), 1u);
        good = !success.empty();
        return good ? success.at(0).rect : error.at(0).rect;
    }
};

sim::Scene tilted(double degrees) {
    sim::Scene scene;
    scene.name = "tilted";
    scene.hasDepthCamera = false;
    scene.gravity = sim::Track<sim::Vector3>::constant(sim::gravityForTilt(degrees));
    return scene;
}

}  // namespace

TEST(LevelIndicator, PutsTheBarWhereThePhonesTiltSaysWithTheLineInTheMiddle) {
    struct Case {
        double tilt;
        double rotation;
        Level verdict;
        double offset;
    };
    const Case cases[] = {
        {0, 0, Level::level, 0},         {2.2, 2, Level::level, 0},          {-2.6, -3, Level::level, 0},
        {7, 7, Level::backwards, 63},    {-4.4, -4, Level::forwards, -36},   {25, 25, Level::backwards, 225},
        {-12, -12, Level::forwards, -108},
    };
    const double middle = 47 + 763 / 2.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tilt);
        Leveling leveling(tilted(c.tilt));
        while (leveling.clock.elapsed() < 0.3) leveling.step();  // the verdict's debounce is 0.1 s
        ASSERT_EQ(leveling.session->verticalRotation.get(), c.rotation);
        ASSERT_EQ(leveling.session->levelResult.get(), c.verdict);
        bool good = false;
        const Rect bar = leveling.bar(good);
        EXPECT_EQ(good, c.verdict == Level::level);
        EXPECT_EQ(bar, (Rect{16, middle + c.offset - 27, 358, 54}));
        EXPECT_EQ(leveling.host.findType<LevelLine>()->frame().midY(), middle);
    }
}

// The shipped scenes of a phone tilting: the bar follows every published tilt and verdict. One phone
// never stands level; the other swings from leaning back to leaning forwards and settles level.
TEST(LevelIndicator, FollowsThePhoneTiltingThroughAScene) {
    struct Case {
        std::string scene;
        double seconds;
        std::set<Level> verdicts;
        Level last;
        std::optional<std::set<double>> rotations;
    };
    const Case cases[] = {
        // 16 degrees down to 7, back up to 12
        {"never-level", 12, {Level::backwards}, Level::backwards, std::set<double>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        // level from 4 seconds on; its step would end 3 seconds later
        {"good-capture", 6, {Level::backwards, Level::level, Level::forwards}, Level::level, std::nullopt},
    };
    const double middle = 47 + 763 / 2.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        sim::Scene scene = sim::SimulatedWorld::shippedScene(c.scene);
        scene.hasDepthCamera = false;  // only the motion sensor posts to the main queue
        Leveling leveling(std::move(scene));
        std::set<double> rotations;
        std::set<Level> verdicts;
        while (leveling.clock.elapsed() < c.seconds) {
            leveling.step();
            const double rotation = leveling.session->verticalRotation.get();
            const Level verdict = leveling.session->levelResult.get();
            const bool level = verdict == Level::level;
            bool good = false;
            const Rect bar = leveling.bar(good);
            ASSERT_EQ(good, level);
            ASSERT_DOUBLE_EQ(bar.midY(), middle + (level ? 0 : rotation * 9)) << leveling.clock.elapsed();
            rotations.insert(rotation);
            if (leveling.clock.elapsed() > 0.3) verdicts.insert(verdict);  // past the verdict's first debounce
        }
        EXPECT_EQ(verdicts, c.verdicts);
        EXPECT_EQ(leveling.session->levelResult.get(), c.last);
        if (c.rotations) {
            EXPECT_EQ(rotations, *c.rotations);
        }
    }
}
