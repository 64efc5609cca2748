/*
 * Checks the output volume service, the audio session and the refusal of the PulseAudio backend to
 * connect without a server. A volume set by the app waits 10 ms of virtual time on the main queue,
 * then goes to the backend; changes are reported to observers on another thread. The tests
 * therefore advance the clock first and then wait for notifications before they read what was
 * heard. The session tests share one process-wide object and reset it before use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "platform/av/AudioSession.hpp"
#include "platform/av/PulseVolumeBackend.hpp"
#include "platform/av/SimulatedVolumeBackend.hpp"
#include "platform/av/SystemVolume.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"

using namespace platform::av;

namespace {

// Collects what an observer heard, and on which thread.
struct Heard {
    // Guards both vectors, which the notification thread fills while the test thread reads them.
    std::mutex mutex;
    std::vector<float> values;
    std::vector<std::thread::id> threads;

    std::function<void(float)> handler() {
        // Captures this, so the Heard object must stay in place and outlive the observation that
        // holds the handler.
        return [this](float v) {
            std::lock_guard lock(mutex);
            values.push_back(v);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

class SystemVolumeTests : public ::testing::Test {
protected:
    platform::ManualClock clock;
    std::shared_ptr<SimulatedVolumeBackend> backend = std::make_shared<SimulatedVolumeBackend>(0.5f);
    SystemVolume service{backend};
    Heard heard;
    // Declared last on purpose: it needs service and heard to exist already, and it is destroyed
    // first, before the heard object its handler points to.
    VolumeObservation observation = service.observe(heard.handler());

    std::vector<float> reported() {
        // Waits before taking the lock. The handler needs the same mutex, so waiting with the lock
        // held could block both threads for good.
        service.waitForNotifications();
        std::lock_guard lock(heard.mutex);
        return heard.values;
    }
};

}  // namespace

TEST_F(SystemVolumeTests, SetsApplyOnTheMainQueueAfterTheDelayInCallOrder) {
    EXPECT_TRUE(service.setVolume(0.3f));
    EXPECT_TRUE(service.setVolume(0.8f));
    EXPECT_EQ(service.volume(), 0.5f);  // nothing within the caller's turn

    clock.advance(0.009);
    EXPECT_EQ(service.volume(), 0.5f);
    EXPECT_TRUE(reported().empty());

    clock.advance(0.001);
    EXPECT_EQ(service.volume(), 0.8f);  // the later call wins
    // Both sets reach the backend one after the other, so the observer hears 0.3 as well, although
    // only 0.8 can be read afterwards.
    EXPECT_EQ(reported(), (std::vector<float>{0.3f, 0.8f}));
}

// A backend that takes nothing: the volume stays where it was.
struct RefusingBackend : VolumeBackend {
    float read() const override { return 0.5f; }
    bool apply(float) override { return false; }
    // The handler is dropped, so this backend can never report a change.
    void setChangeHandler(ChangeHandler) override {}
};

TEST_F(SystemVolumeTests, CompletionTellsWhetherTheSystemTookTheVolume) {
    std::vector<std::pair<float, bool>> completions;
    auto record = [&](float sent) {
        return [&completions, sent](bool taken) {
            EXPECT_TRUE(platform::isMainThread());
            completions.emplace_back(sent, taken);
        };
    };
    service.setVolume(0.3f, record(0.3f));
    service.setVolume(0.3f, record(0.3f));  // the volume it has by then: taken, though nothing is reported
    clock.advance(0.009);
    EXPECT_TRUE(completions.empty());
    clock.advance(0.001);
    EXPECT_EQ(completions, (std::vector<std::pair<float, bool>>{{0.3f, true}, {0.3f, true}}));

    service.setBackend(std::make_shared<RefusingBackend>());
    // Capturing has to span the clock advance, because the refusal is written when the delayed set
    // runs and not when setVolume is called.
    testing::internal::CaptureStderr();
    service.setVolume(0.8f, record(0.8f));
    clock.advance(0.01);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("did not take the output volume 0.8"), std::string::npos);
    EXPECT_EQ(completions.back(), (std::pair<float, bool>{0.8f, false}));
    EXPECT_EQ(service.volume(), 0.5f);
    EXPECT_EQ(reported(), (std::vector<float>{0.3f}));
}

TEST_F(SystemVolumeTests, NotificationsArriveOffTheMainThread) {
    service.setVolume(0.25f);
    clock.advance(0.01);
    ASSERT_EQ(reported().size(), 1u);
    // Taken only after reported() has returned and released the mutex; a std::mutex must not be
    // locked twice by one thread.
    std::lock_guard lock(heard.mutex);
    EXPECT_NE(heard.threads[0], std::this_thread::get_id());
}

TEST_F(SystemVolumeTests, SettingTheCurrentValueReportsNothing) {
    service.setVolume(0.5f);
    clock.advance(0.02);
    EXPECT_TRUE(reported().empty());
}

// A value that came from the system goes back as the same float and so does not echo.
TEST_F(SystemVolumeTests, ReportedValueRoundTripsWithoutEcho) {
    backend->pressVolumeUp();
    auto first = reported();
    // One button press takes 0.5, which is 8/16, to 9/16. It is reported without any clock
    // advance, as the 10 ms delay applies only to setVolume.
    ASSERT_EQ(first, (std::vector<float>{9.0f / 16}));
    EXPECT_EQ(service.volume(), first[0]);

    service.setVolume(first[0]);
    clock.advance(0.02);
    EXPECT_EQ(reported().size(), 1u);
}

TEST_F(SystemVolumeTests, OutOfRangeValuesAreClampedAndNonFiniteRefused) {
    struct Case {
        float given;
        bool accepted;
        float applied;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{1.5f, true, 1.0f}, Case{-0.2f, true, 0.0f}, Case{nan, false, 0.0f},
                          Case{inf, false, 0.0f}, Case{-inf, false, 0.0f}}) {
        // Puts the volume back to 0.5 directly, so a refused value shows as 0.5 unchanged and not
        // as the result of the case before. The applied field counts only for accepted cases.
        backend->apply(0.5f);
        SCOPED_TRACE(c.given);
        EXPECT_EQ(service.setVolume(c.given), c.accepted);
        clock.advance(0.01);
        EXPECT_EQ(service.volume(), c.accepted ? c.applied : 0.5f);
    }
}

TEST_F(SystemVolumeTests, HardwareButtonsStepBySixteenthsWithinRange) {
    struct Case {
        float from;
        bool up;
        float to;
    };
    // A press goes to the neighbouring sixteenth and does not add one: 0.03 lies between 0 and
    // 1/16, so up gives 0.0625 and down gives 0. At 0 and 1 the buttons change nothing further.
    for (const Case& c : {Case{0.5f, true, 0.5625f}, Case{0.5f, false, 0.4375f}, Case{0.03f, true, 0.0625f},
                          Case{0.03f, false, 0.0f}, Case{1.0f, true, 1.0f}, Case{0.0f, false, 0.0f}}) {
        SCOPED_TRACE(c.from);
        backend->apply(c.from);
        c.up ? backend->pressVolumeUp() : backend->pressVolumeDown();
        EXPECT_EQ(backend->read(), c.to);
    }
}

TEST_F(SystemVolumeTests, EndedObservationHearsNothingMore) {
    observation.cancel();
    service.setVolume(0.1f);
    clock.advance(0.01);
    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(service.volume(), 0.1f);
}

TEST_F(SystemVolumeTests, PendingSetOutlivingTheServiceDoesNothing) {
    auto other = std::make_unique<SystemVolume>(std::make_shared<SimulatedVolumeBackend>(0.5f));
    other->setVolume(0.9f);
    // Destroyed while the set is still waiting out its 10 ms, so the queued work comes due with no
    // service left.
    other.reset();
    clock.advance(0.02);  // must not touch the destroyed service
    SUCCEED();
}

TEST(AudioSessionTests, ConfiguresAndActivates) {
    auto& session = AudioSession::sharedInstance();
    // The session is shared by the whole process, so what an earlier test configured has to be
    // cleared for the count of 1 below to hold.
    session.reset();
    session.setCategory(AudioSessionCategory::playback, AudioSessionCategoryOptions::mixWithOthers);
    session.setActive(true);
    EXPECT_EQ(session.category(), AudioSessionCategory::playback);
    EXPECT_EQ(session.categoryOptions(), AudioSessionCategoryOptions::mixWithOthers);
    EXPECT_TRUE(session.isActive());
    EXPECT_EQ(session.configurationCount(), 1);
}

TEST(AudioSessionTests, InjectedFailuresThrowWithTheReasonOnce) {
    auto& session = AudioSession::sharedInstance();
    session.reset();
    session.failNextSetCategory("busy");
    try {
        session.setCategory(AudioSessionCategory::playback);
        FAIL() << "expected a refusal";
    } catch (const platform::TypedError<AudioSessionError>& error) {
        EXPECT_EQ(error.code(), AudioSessionError::categoryRefused);
        EXPECT_NE(error.message().find("busy"), std::string::npos);
    }
    // A refused call must leave the category as reset() left it.
    EXPECT_EQ(session.category(), AudioSessionCategory::soloAmbient);
    session.setCategory(AudioSessionCategory::playback);  // the failure was for one call only

    session.failNextSetActive("no");
    EXPECT_THROW(session.setActive(true), platform::TypedError<AudioSessionError>);
    EXPECT_FALSE(session.isActive());
    session.reset();
}

// The real backend is opt-in and never touched by tests; only its refusal to start without a server is.
TEST(PulseVolumeBackendTests, NoSoundServerGivesNoBackend) {
    const char* previous = std::getenv("PULSE_SERVER");
    // Copied before setenv, which may invalidate the string that getenv returned. Afterwards
    // previous serves only to tell whether the variable was set at all.
    std::string saved = previous ? previous : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/ovrix-test-socket", 1);
    EXPECT_EQ(PulseVolumeBackend::connect(), nullptr);
    previous ? setenv("PULSE_SERVER", saved.c_str(), 1) : unsetenv("PULSE_SERVER");
}
