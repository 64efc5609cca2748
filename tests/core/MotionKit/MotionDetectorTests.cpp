/*
 * Drives a MotionDetector with scripted gravity readings and a hand-stepped clock, and checks the
 * rotations, the verdict and the order in which they are published. The fixture installs the
 * scripted source; its run() queues readings, subscribes a recorder, starts the detector and steps
 * the clock one update at a time. Updates finish on the motion queue, so the recorder guards its
 * values with a mutex and the test waits for each verdict before stepping on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <vector>

#include "core/MotionKit/MotionDetector.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/motion/MotionError.hpp"
#include "testing/doubles/ScriptedMotionSource.hpp"

using ovrix::MotionDetector;
using Level = MotionDetector::Level;
using platform::motion::Acceleration;
using platform::motion::ScriptedMotionSource;

namespace {

// The detector doubles the sensor's 0.01 s interval.
constexpr double updateInterval = 0.02;

struct Values {
    double horizontal;
    double vertical;
    Level level;
};

// Every update ends with the verdict, so a subscriber of the verdict sees each finished update
// (on the motion queue) together with the two rotations stored just before it.
class UpdateRecorder {
public:
    // Captures the detector weakly, so the recorder does not prolong its life. The verdict
    // received on subscribing becomes values_[0], which shifts the first real update to index 1.
    explicit UpdateRecorder(const std::shared_ptr<MotionDetector>& detector)
        : cancellable_(detector->pub_level().sink([this, weak = std::weak_ptr(detector)](Level level) {
              auto d = weak.lock();
              std::lock_guard lock(mutex_);
              values_.push_back({d->horizontalRotation(), d->verticalRotation(), level});
              changed_.notify_all();
          })) {}

    // Waits (without a time-out: the update is already due) until `count` verdicts have arrived.
    std::vector<Values> waitFor(std::size_t count) {
        // The count includes the verdict received on subscribing, so n updates need a count of n +
        // 1. The result is a copy made under the lock, so later updates cannot change what the
        // caller holds.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return values_.size() >= count; });
        return values_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Values> values_;
    // Must stay the last member: the sink delivers a verdict during construction and needs the
    // mutex, condition and vector already built. Being last, it is also destroyed first.
    platform::AnyCancellable cancellable_;
};

class MotionDetectorTest : public ::testing::Test {
protected:
    // The detector member is built before SetUp runs, so it exists before this source is
    // installed.
    void SetUp() override { platform::motion::MotionSource::install(source); }
    void TearDown() override {
        // Comes before the source is withdrawn, because some tests leave the detector running.
        // After run() this is a second stop.
        detector->stop();
        platform::motion::MotionSource::install(nullptr);
    }

    // Runs `gravities.size()` updates and gives what each produced.
    std::vector<Values> run(const std::vector<Acceleration>& gravities) {
        for (const auto& g : gravities) source->pushGravity(g);
        UpdateRecorder recorder(detector);  // receives the current verdict at once
        detector->start();
        std::vector<Values> all;
        // Waiting for verdict i + 1 before the next step keeps the updates apart: with three
        // readings the loop waits for 2, 3 and then 4 verdicts.
        for (std::size_t i = 1; i <= gravities.size(); ++i) {
            clock.advance(updateInterval);
            all = recorder.waitFor(i + 1);
        }
        detector->stop();
        // Drops the verdict received on subscribing, so that all[i] belongs to gravities[i].
        all.erase(all.begin());
        return all;
    }

    platform::ManualClock clock;
    std::shared_ptr<ScriptedMotionSource> source = std::make_shared<ScriptedMotionSource>();
    std::shared_ptr<MotionDetector> detector = std::make_shared<MotionDetector>(3.0);
};

// Gravity for a phone tilted back by `degrees` (screen turning upward), found so that the raw tilt
// the detector computes lands on the requested value or the nearest double above it.
Acceleration tilted(double degrees) {
    constexpr double pi = std::numbers::pi;
    // The sine gives z only to within rounding. For 3.5 degrees the raw tilt could come out a hair
    // below the boundary and round to 3 instead of 4, so the loops below correct it.
    double z = -std::sin(degrees * pi / 180);
    const double y = -std::cos(degrees * pi / 180);
    // The angle between gravity and the z axis, less 90 degrees: an upright phone with z = 0 gives
    // 90 - 90 = 0, and one lying screen up with z = -1 gives 180 - 90 = 90.
    auto raw = [y](double z) {
        const double m = std::sqrt(y * y + z * z);
        return ((std::acos(z / m) * 180) / pi) - 90;
    };
    // Raw tilt falls as z grows; step z one ulp at a time onto the exact boundary.
    for (int i = 0; i < 64 && raw(z) < degrees; ++i) z = std::nextafter(z, -2.0);
    // The loop above lowers z until the tilt reaches the request; this one raises z for as long as
    // the next value still reaches it. Both stop after 64 steps at the latest.
    for (int i = 0; i < 64 && raw(std::nextafter(z, 2.0)) >= degrees; ++i) z = std::nextafter(z, 2.0);
    return {0, y, z};
}

}  // namespace

TEST_F(MotionDetectorTest, StartsAtZeroZeroBackwardsWithoutMotion) {
    EXPECT_EQ(detector->horizontalRotation(), 0.0);
    EXPECT_EQ(detector->verticalRotation(), 0.0);
    EXPECT_EQ(detector->level(), Level::backwards);
    EXPECT_FALSE(detector->isDeviceMotionAvailable());
}

TEST_F(MotionDetectorTest, GravityVectorsGiveRotationsInWholeDegreesAndAVerdict) {
    struct Case {
        Acceleration gravity;
        double horizontal;
        double vertical;
        Level level;
    };
    // The horizontal values agree with atan2(x, y) in degrees less 180, rounded: x = 1, y = 0
    // gives 90 - 180 = -90. The sign of a zero x matters when y is negative: 0.0 gives 180 - 180 =
    // 0, but -0.0 gives -180 - 180 = -360.
    const std::vector<Case> cases = {
        {{0, -1, 0}, 0, 0, Level::level},
        {{0, 0, -1}, -180, 90, Level::backwards},  // flat, screen up
        {{0, 0, 1}, -180, -90, Level::forwards},   // flat, screen down
        {{0, 1, 0}, -180, 0, Level::level},
        {{1, 0, 0}, -90, 0, Level::level},
        {{-1, 0, 0}, -270, 0, Level::level},
        {{0.1, -0.99, 0}, -6, 0, Level::level},
        {{-0.1, -0.99, 0}, -354, 0, Level::level},
        {{-0.0, -1, 0}, -360, 0, Level::level},
    };
    std::vector<Acceleration> gravities;
    for (const auto& c : cases) gravities.push_back(c.gravity);
    const auto values = run(gravities);
    ASSERT_EQ(values.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(values[i].horizontal, cases[i].horizontal);
        EXPECT_EQ(values[i].vertical, cases[i].vertical);
        EXPECT_EQ(values[i].level, cases[i].level);
    }
}

TEST_F(MotionDetectorTest, HalvesRoundAwayFromZeroAtTheEdgesOfTheLevelBand) {
    // A raw tilt of 3.49 is above 3 and still level, so the verdict follows the rounded tilt. The
    // last reading tells the rounding rules apart: 2.5 becomes 3 away from zero, where rounding to
    // even would give 2.
    const auto values = run({tilted(3.49), tilted(3.5), tilted(-3.49), tilted(-3.5), tilted(2.5)});
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0].vertical, 3);
    EXPECT_EQ(values[0].level, Level::level);
    EXPECT_EQ(values[1].vertical, 4);
    EXPECT_EQ(values[1].level, Level::backwards);
    EXPECT_EQ(values[2].vertical, -3);
    EXPECT_EQ(values[2].level, Level::level);
    EXPECT_EQ(values[3].vertical, -4);
    EXPECT_EQ(values[3].level, Level::forwards);
    EXPECT_EQ(values[4].vertical, 3);  // not to even
}

TEST_F(MotionDetectorTest, ZeroGravityGivesNotANumberAndTheLevelVerdict) {
    const auto values = run({{0, 0, 0}});
    ASSERT_EQ(values.size(), 1u);
    // By the formula in tilted(), a zero vector divides 0 by 0. NaN equals nothing, itself
    // included, so only isnan can check it, and ordered comparisons with it are false, which
    // places it on neither side of the level band.
    EXPECT_TRUE(std::isnan(values[0].vertical));
    EXPECT_EQ(values[0].horizontal, -180);
    EXPECT_EQ(values[0].level, Level::level);
}

TEST_F(MotionDetectorTest, ErrorsAndEmptyReadingsForceLevelAndUpdatesGoOn) {
    source->pushGravity({0, 0, -1});
    source->pushError(platform::motion::MotionError::sensorFailure);
    source->pushGravity({0, 0, 1});
    source->pushEmpty();
    UpdateRecorder recorder(detector);
    detector->start();
    std::vector<Values> values;
    for (std::size_t i = 1; i <= 4; ++i) {
        clock.advance(updateInterval);
        values = recorder.waitFor(i + 1);
    }
    // Index 0 is the verdict from subscribing, so indexes 1 to 4 match the four pushes. The flat
    // readings give backwards and forwards, so the level verdicts between and after them come from
    // the error and the empty reading.
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[1].level, Level::backwards);
    EXPECT_EQ(values[2].level, Level::level);
    EXPECT_EQ(values[3].level, Level::forwards);
    EXPECT_EQ(values[4].level, Level::level);  // the forced verdict comes before its rotations
}

TEST_F(MotionDetectorTest, EveryUpdateAssignsAllThreeValuesInOrderAlsoWhenUnchanged) {
    std::mutex mutex;
    std::vector<std::string> order;
    auto record = [&](std::string name) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(name));
    };
    auto h = detector->pub_horizontalRotation().sink([&](double) { record("h"); });
    auto v = detector->pub_verticalRotation().sink([&](double) { record("v"); });
    // run() returns after the second update's verdict, which follows both rotations, so the list
    // is complete when it is compared.
    run({{0, -1, 0}, {0, -1, 0}});
    std::lock_guard lock(mutex);
    // One current value each at subscription, then h, v, level per update.
    EXPECT_EQ(order, (std::vector<std::string>{"h", "v", "h", "v", "h", "v"}));
}

TEST_F(MotionDetectorTest, WithoutDeviceMotionStartForcesLevelOnTheCallingThread) {
    platform::motion::MotionSource::install(std::make_shared<ScriptedMotionSource>(false));
    // Needs no mutex, unlike the list in the test above, because start() publishes on this thread
    // here.
    std::vector<std::string> order;
    auto l = detector->pub_level().sink([&](Level) { order.push_back("level"); });
    auto h = detector->pub_horizontalRotation().sink([&](double) { order.push_back("h"); });
    auto v = detector->pub_verticalRotation().sink([&](double) { order.push_back("v"); });
    // Discards the current values received on subscribing, leaving only what start() publishes.
    // The verdict then comes first, where an ordinary update publishes it last.
    order.clear();
    detector->start();
    EXPECT_EQ(order, (std::vector<std::string>{"level", "h", "v"}));
    EXPECT_EQ(detector->level(), Level::level);
    EXPECT_FALSE(detector->isDeviceMotionAvailable());
}

TEST_F(MotionDetectorTest, StopKeepsTheValuesAndStopsTheSensorInOrder) {
    run({{0, 0, -1}});
    EXPECT_EQ(detector->verticalRotation(), 90);
    EXPECT_FALSE(detector->isDeviceMotionAvailable());
    using Call = platform::motion::MotionManagerCall;
    const auto calls = source->calls();
    ASSERT_GE(calls.size(), 5u);
    // Only the last four calls are compared, which leaves the calls made while starting free to
    // change.
    EXPECT_EQ(std::vector<Call>(calls.end() - 4, calls.end()),
              (std::vector<Call>{Call::stopDeviceMotionUpdates, Call::stopAccelerometerUpdates,
                                 Call::stopMagnetometerUpdates, Call::stopGyroUpdates}));
}

TEST(MotionDetectorLevel, RawValuesAreCaseSensitive) {
    EXPECT_EQ(ovrix::allMotionDetectorLevels(), (std::vector<Level>{Level::backwards, Level::forwards, Level::level}));
    EXPECT_EQ(ovrix::motionDetectorLevelFromRawValue("forwards"), Level::forwards);
    EXPECT_EQ(ovrix::motionDetectorLevelFromRawValue("Level"), std::nullopt);
    EXPECT_EQ(ovrix::rawValue(Level::backwards), "backwards");
}
