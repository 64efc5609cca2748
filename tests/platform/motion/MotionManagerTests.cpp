/*
 * Runs a motion manager on a scripted sensor and a clock moved by hand, so updates fall due at
 * exact times without waiting. Readings go from the script through the manager to a handler on the
 * recorder's queue, which stores them under a lock. The tests advance the clock, drain the queue,
 * and only then look at what arrived. The clock is passed to nobody, yet drives the manager; each
 * test creates it before any manager.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/motion/MotionError.hpp"
#include "platform/motion/MotionManager.hpp"
#include "testing/doubles/ScriptedMotionSource.hpp"

using namespace platform::motion;

namespace {

// One update as the handler saw it: a reading sets gravity, an error sets the text, and an empty
// update leaves both unset.
struct Received {
    std::optional<Acceleration> gravity;
    std::string error;
    bool onQueue = false;
};

// The handler keeps a pointer to its recorder, so a recorder must stay in place and outlive the
// updates sent to it.
struct Recorder {
    platform::DispatchQueue queue{"DeviceMotionQueue", platform::QualityOfService::utility};
    std::mutex mutex;
    std::vector<Received> received;

    MotionManager::DeviceMotionHandler handler() {
        return [this](const std::optional<DeviceMotion>& motion, const std::shared_ptr<const platform::Error>& error) {
            Received r;
            if (motion) r.gravity = motion->gravity;
            if (error) r.error = error->what();
            // Asked inside the handler, the only place where the answer tells which queue the
            // update was delivered on.
            r.onQueue = queue.isCurrent();
            std::lock_guard lock(mutex);
            received.push_back(r);
        };
    }
    std::vector<Received> all() {
        // The empty block returns after the updates queued before it have run, so the copy taken
        // next includes them.
        queue.sync([] {});
        std::lock_guard lock(mutex);
        return received;
    }
};

// Steps the clock one update at a time, letting each update run.
void step(platform::ManualClock& clock, Recorder& recorder, double interval, int count) {
    for (int i = 0; i < count; ++i) {
        clock.advance(interval);
        recorder.queue.sync([] {});
    }
}

}  // namespace

TEST(MotionManager, DeliversReadingsErrorsAndEmptyUpdatesOnTheQueueInOrder) {
    platform::ManualClock clock;
    auto source = std::make_shared<ScriptedMotionSource>();
    source->pushGravity({0, -1, 0});
    source->pushError(MotionError::sensorFailure);
    source->pushEmpty();
    source->pushGravity({0.1, -0.99, 0});
    MotionManager manager(source);
    EXPECT_TRUE(manager.isDeviceMotionAvailable());
    EXPECT_DOUBLE_EQ(manager.deviceMotionUpdateInterval(), 0.01);
    manager.setDeviceMotionUpdateInterval(manager.deviceMotionUpdateInterval() * 2);

    Recorder recorder;
    manager.startDeviceMotionUpdates(recorder.queue, recorder.handler());
    EXPECT_TRUE(manager.isDeviceMotionActive());
    clock.advance(0.01);
    EXPECT_TRUE(recorder.all().empty());  // not due before the doubled interval
    // With the interval at 0.02, this step brings the clock from 0.01 to 0.02 and the first update
    // falls due. Four steps of 0.02 then give four more, five in all, one more than the script
    // holds.
    step(clock, recorder, 0.01, 1);
    step(clock, recorder, 0.02, 4);

    const auto received = recorder.all();
    ASSERT_EQ(received.size(), 5u);
    for (const auto& r : received) EXPECT_TRUE(r.onQueue);
    EXPECT_EQ(received[0].gravity, (Acceleration{0, -1, 0}));
    EXPECT_FALSE(received[1].gravity.has_value());
    EXPECT_NE(received[1].error.find("The motion sensor failed"), std::string::npos);
    EXPECT_FALSE(received[2].gravity.has_value());
    EXPECT_TRUE(received[2].error.empty());
    EXPECT_EQ(received[3].gravity, (Acceleration{0.1, -0.99, 0}));
    EXPECT_EQ(received[4].gravity, (Acceleration{0.1, -0.99, 0}));  // the last reading holds
}

TEST(MotionManager, StopEndsUpdatesAndTheSensorSeesTheCallsInOrder) {
    platform::ManualClock clock;
    auto source = std::make_shared<ScriptedMotionSource>();
    source->pushGravity({0, -1, 0});
    // Declared outside the block so that it outlives the manager, whose handler writes into it.
    Recorder recorder;
    {
        MotionManager manager(source);
        manager.startDeviceMotionUpdates(recorder.queue, recorder.handler());
        step(clock, recorder, 0.01, 3);
        manager.stopDeviceMotionUpdates();
        // These three kinds of update were never started, yet each stop must still reach the
        // sensor, in the order called.
        manager.stopAccelerometerUpdates();
        manager.stopMagnetometerUpdates();
        manager.stopGyroUpdates();
        EXPECT_FALSE(manager.isDeviceMotionActive());
        step(clock, recorder, 0.01, 3);
    }
    EXPECT_EQ(recorder.all().size(), 3u);
    // Compared after the manager is gone, so its destruction must not add another stop to the list
    // either.
    EXPECT_EQ(source->calls(), (std::vector<MotionManagerCall>{
                                   MotionManagerCall::startDeviceMotionUpdates,
                                   MotionManagerCall::stopDeviceMotionUpdates,
                                   MotionManagerCall::stopAccelerometerUpdates,
                                   MotionManagerCall::stopMagnetometerUpdates,
                                   MotionManagerCall::stopGyroUpdates,
                               }));
}

TEST(MotionManager, ASecondStartReplacesTheFirst) {
    platform::ManualClock clock;
    auto source = std::make_shared<ScriptedMotionSource>();
    source->pushGravity({0, -1, 0});
    Recorder first, second;
    MotionManager manager(source);
    manager.startDeviceMotionUpdates(first.queue, first.handler());
    step(clock, first, 0.01, 2);
    manager.startDeviceMotionUpdates(second.queue, second.handler());
    // Both queues are drained after each tick, which step() does for one recorder only, so a late
    // update to the first handler would be counted too.
    for (int i = 0; i < 3; ++i) {
        clock.advance(0.01);
        first.queue.sync([] {});
        second.queue.sync([] {});
    }
    EXPECT_EQ(first.all().size(), 2u);
    EXPECT_EQ(second.all().size(), 3u);
}

TEST(MotionManager, UnavailableWithoutASourceOrWhenTheSensorIsMissing) {
    platform::ManualClock clock;
    // The installed source is shared by the whole process and is what a manager built without one
    // uses. It is cleared here whatever ran before, and again at the end so that the scripted
    // source does not leak into later tests.
    MotionSource::install(nullptr);
    Recorder recorder;
    MotionManager none;
    EXPECT_FALSE(none.isDeviceMotionAvailable());
    none.startDeviceMotionUpdates(recorder.queue, recorder.handler());
    EXPECT_FALSE(none.isDeviceMotionActive());

    auto missing = std::make_shared<ScriptedMotionSource>(false);
    MotionSource::install(missing);
    MotionManager manager;
    EXPECT_FALSE(manager.isDeviceMotionAvailable());
    manager.startDeviceMotionUpdates(recorder.queue, recorder.handler());
    step(clock, recorder, 0.01, 3);
    // Both managers were given this recorder, so an empty list covers the one without a source as
    // well as the one whose sensor is missing.
    EXPECT_TRUE(recorder.all().empty());
    EXPECT_EQ(missing->readCount(), 0);
    MotionSource::install(nullptr);
}
