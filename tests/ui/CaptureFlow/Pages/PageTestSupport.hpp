#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/CameraKit/Camera/CameraSession.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/av/AudioMixer.hpp"
#include "platform/av/CaptureDevice.hpp"
#include "platform/av/CaptureFrameSource.hpp"
#include "platform/combine/AnyCancellable.hpp"
#include "platform/device/IdleTimer.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/foundation/CaseMapping.hpp"
#include "platform/foundation/DesignTimePreview.hpp"
#include "platform/motion/MotionSource.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TextsOnScreen.hpp"
#include "platform/ui/TreeHost.hpp"
#include "testing/doubles/RecordingAnalyticsClient.hpp"
#include "testing/doubles/RecordingSpeechEngine.hpp"
#include "tests/support/CaptureSessionStatePrinting.hpp"
#include "tests/support/PhoneFakes.hpp"
#include "tests/support/TimeLimits.hpp"
#include "ui/Audio/SpeechSynthesizer.hpp"
#include "ui/Extensions/LocalizedStringLookup.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {
inline void PrintTo(OvrixState state, std::ostream* out) { *out << rawValue(state); }
inline void PrintTo(MotionDetector::Level level, std::ostream* out) { *out << rawValue(level); }
}  // namespace ovrix

namespace ovrix::testing {

// Whether what the host draws now reads `shown` (a text drawn at least half opaque, in sight).
inline bool drawsText(platform::TreeHost& host, const std::string& shown) {
    std::vector<std::string> texts;
    platform::appendTextsShown(host.record(), platform::ProjectiveTransform(),
                               platform::Rect{{0, 0}, host.graph().size()}, texts);
    return std::find(texts.begin(), texts.end(), shown) != texts.end();
}

// Someone standing in front of the phone for `keyframes`, each held until the next one (the
// simulated phone upright, the camera allowed): a scene whose verdicts change at known moments.
inline platform::sim::Scene sceneOf(std::vector<platform::sim::Keyframe<platform::sim::ScenePerson::Pose>> keyframes) {
    for (auto& keyframe : keyframes) keyframe.interpolation = platform::sim::Interpolation::hold;
    platform::sim::Scene scene;
    scene.name = "page test";
    scene.duration = 30;
    scene.people.push_back({"person", platform::sim::Track<platform::sim::ScenePerson::Pose>(std::move(keyframes))});
    return scene;
}

// A verdict by its case (a failure by its own name), "none" when there is none.
inline std::string verdictName(const std::optional<DetectionFeedback>& verdict) {
    if (!verdict) return "none";
    switch (verdict->kind()) {
        case DetectionFeedback::Kind::failed: return std::string(rawValue(*verdict->failure()));
        case DetectionFeedback::Kind::approved: return "approved";
        case DetectionFeedback::Kind::emptyFrame: return "emptyFrame";
        case DetectionFeedback::Kind::incompleteData: return "incompleteData";
        case DetectionFeedback::Kind::multiplePeople: return "multiplePeople";
    }
    return "?";
}

// A person in the place the framing rules approve (2.55 m away, in the middle), arms and legs as given.
inline platform::sim::PersonState standing(double armSpread = 22, double legSpread = 6) {
    platform::sim::PersonState person;
    person.distance = 2.55;
    person.armSpread = armSpread;
    person.legSpread = legSpread;
    return person;
}
inline platform::sim::ScenePerson::Pose at(platform::sim::PersonState person) { return {person, true}; }

// The phone's motion sensor with a gate, so that each motion update lands at a known step of the
// clock. An update runs on the motion queue, and its reading's effects reach the main queue from
// there; the gate holds each reading until the test's next step lets it through, and a reading that
// has reached the gate tells that the update before it has ended. Every update thus takes effect on
// the step after its tick, never while the clock serves the main queue.
class GatedMotion : public platform::motion::MotionSource {
public:
    // The motion detector asks for an update every two of the sensor's default intervals.
    static constexpr double kUpdateInterval = 0.02;

    explicit GatedMotion(std::shared_ptr<platform::motion::MotionSource> sensor) : sensor_(std::move(sensor)) {}

    bool isDeviceMotionAvailable() const override { return sensor_ && sensor_->isDeviceMotionAvailable(); }
    platform::TimeInterval defaultUpdateInterval() const override { return kUpdateInterval / 2; }
    void managerCalled(platform::motion::MotionManagerCall call) override {
        std::lock_guard lock(mutex_);
        if (call == platform::motion::MotionManagerCall::startDeviceMotionUpdates) {
            running_ = true;
            startedAt_ = platform::Clock::current()->now();
            entered_ = released_ = 0;
        } else if (call == platform::motion::MotionManagerCall::stopDeviceMotionUpdates) {
            // A reading held now belongs to stopped updates: let it go.
            running_ = false;
            released_ = entered_;
        }
        changed_.notify_all();
    }
    platform::motion::MotionReading read(platform::TimePoint time) override {
        std::unique_lock lock(mutex_);
        const long index = ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_ >= index || open_; });
        lock.unlock();
        return sensor_->read(time);
    }

    // After the clock has moved on (at most one update interval since the last call): lets the held
    // reading through when a newer tick has fallen due, and waits until that tick's reading is held.
    void step() {
        std::unique_lock lock(mutex_);
        if (!running_ || open_) return;
        const double since = std::chrono::duration<double>(platform::Clock::current()->now() - startedAt_).count();
        const long due = static_cast<long>(std::floor(since / kUpdateInterval + 1e-9));
        if (due <= entered_) return;
        released_ = entered_;
        changed_.notify_all();
        if (!changed_.wait_for(lock, ovrix::testing::timeLimit(20), [&] { return entered_ >= due || !running_; })) {
            ADD_FAILURE() << "the motion update due at " << due * kUpdateInterval << " s never came";
            open_ = true;
            changed_.notify_all();
        }
    }
    bool isRunning() {
        std::lock_guard lock(mutex_);
        return running_ && !open_;
    }
    // Lets every reading through from now on (before the session goes).
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    const std::shared_ptr<platform::motion::MotionSource> sensor_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool running_ = false;
    bool open_ = false;
    platform::TimePoint startedAt_{};
    long entered_ = 0;
    long released_ = 0;
};

// The scene's camera behind a shutter: while closed, every frame is dropped, as before a camera
// delivers its first picture.
class ShutteredCamera : public platform::av::CaptureFrameSource {
public:
    explicit ShutteredCamera(std::shared_ptr<platform::av::CaptureFrameSource> camera) : camera_(std::move(camera)) {}
    platform::av::CapturedFrame captureFrame(const platform::av::FrameRequest& request) override {
        if (!open_) return {nullptr, true, nullptr, true};
        return camera_->captureFrame(request);
    }
    void open() { open_ = true; }

private:
    std::shared_ptr<platform::av::CaptureFrameSource> camera_;
    std::atomic<bool> open_{false};
};

// One page of the flow on the simulated phone: a real capture session playing a scene, the page in the
// tree host at the phone's size, the recording speech engine (a tenth of a second per word) and
// a manual clock stepped one camera frame at a time (one motion update at a time while the motion
// sensor runs). Times are seconds since the page came on screen. The camera's permission answer and
// its start come on other threads: the rig waits for them before any time passes, so the first frame
// falls due at the same moment on every run.
class PageRig {
    // Made first: the simulated phone's scene starts on the clock current then.
    platform::ManualClock clock_;

public:
    enum class Camera { delivering, shut };

    explicit PageRig(platform::sim::Scene scene, Camera camera = Camera::delivering)
        : fakes_("pages", std::make_shared<platform::analytics::RecordingAnalyticsClient>(),
                 std::make_shared<platform::device::RecordingIdleTimer>(),
                 PhoneFakes::Screens{engine, platform::av::AudioMixer::makeSilent()}),
          phone_(std::in_place, std::move(scene)) {
        if (camera == Camera::shut) {
            shutter_ = std::make_shared<ShutteredCamera>(phone_->camera());
            platform::av::CaptureDevice::setAvailableDevices({std::make_shared<platform::av::CaptureDevice>(
                platform::av::CaptureDeviceDescription::frontDepthCamera(shutter_))});
        }
        motion = std::make_shared<GatedMotion>(platform::motion::MotionSource::installed());
        platform::motion::MotionSource::install(motion);
        session = CaptureSession::make(CaptureSessionConfiguration());
        speech = SpeechSynthesizer::make();
        watchSession();
        settleCamera();
    }
    ~PageRig() {
        // Closing waits for an archive being packed, so nothing is left running on the pool.
        fakes_.nameDocuments();
        try {
            session->cancel().get();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "closing the capture: " << error.what();
        }
        clock_.runUntilIdle();
        host.reset();
        subscriptions_.clear();
        motion->open();
        speech.reset();
        session.reset();
        platform::motion::MotionSource::install(nullptr);
        phone_.reset();
    }
    PageRig(const PageRig&) = delete;
    PageRig& operator=(const PageRig&) = delete;

    platform::ManualClock& clock() { return clock_; }
    // With a shut camera: frames come from the next one on.
    void openCamera() { shutter_->open(); }
    const std::filesystem::path& documents() const { return fakes_.documents(); }
    std::function<std::shared_ptr<CaptureSession>()> sessionExpression() const {
        return [s = session] { return s; };
    }

    // Starts the capture and moves it on, step by step, to `state`, as the flow reaches it: the
    // earlier steps are left without running (no time passes).
    void reach(CaptureSessionState state) {
        session->start().get();
        clock_.runUntilIdle();
        for (auto from : {CaptureSessionState::leveling, CaptureSessionState::positioning, CaptureSessionState::posing}) {
            if (session->state.get() == state) break;
            session->continueFrom(from, false);
            clock_.runUntilIdle();
        }
        ASSERT_EQ(session->state.get(), state);
    }

    // Puts the page on screen (the phone's size and safe area unless given, the default theme); the page's time
    // starts now. The view tree updates on the main queue, as in an app.
    void show(const platform::AnyView& page, platform::Size size = {390, 844},
              platform::EdgeInsets safeArea = {47, 0, 34, 0}) {
        host = std::make_unique<platform::TreeHost>(applyTheme(page, OvrixThemeConfiguration()), size, 1, safeArea);
        host->graph().updateOnMainQueue();
        shownAt_ = clock_.elapsed();
        shownAtTime_ = platform::Clock::current()->now();
        events_.clear();
        host->update();
        clock_.runUntilIdle();
    }
    double now() const { return clock_.elapsed() - shownAt_; }

    // Lets the camera run, one frame interval at a time (a motion update interval while the motion
    // sensor runs), until `time` (what falls due at `time` included).
    void runUntil(double time) {
        const auto& camera = session->cameraSession();
        while (now() < time) {
            const double step = motion->isRunning() ? GatedMotion::kUpdateInterval : 1.0 / 30;
            // Seconds become whole nanoseconds: the last step reaches past `time` rather than short of it.
            clock_.advance(std::min(step, time - now() + 1e-9));
            camera->captureSession()->waitForPendingFrames();
            camera->visionQueue().sync([] {});
            motion->step();
            clock_.runUntilIdle();
        }
    }
    // Serves the main queue without moving time until `done` holds (the background pool's work, such
    // as the archiving, ends in a main-queue block); false after 20 s of waiting on an idle machine.
    bool waitFor(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + ovrix::testing::timeLimit(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            clock_.runUntilIdle();
            std::this_thread::yield();
        }
        return true;
    }

    // The first text on screen made from `key`, or null.
    platform::Node* textWithKey(const std::string& key) {
        return host->find([&](platform::Node& n) {
            const auto* text = n.view().as<platform::Text>();
            return text && text->key == key;
        });
    }
    // Taps what shows the key's text (a button's label), then serves the main queue without moving
    // time; false when nothing took the tap.
    bool tapText(const std::string& key) {
        host->record();  // touches find what was drawn last
        platform::Node* node = textWithKey(key);
        const bool taken = node && host->tap(*node);
        clock_.runUntilIdle();
        return taken;
    }

    // What the person heard, in order: each prompt as its key (numbers as spoken), and when it began.
    struct Heard {
        double time;
        std::string text;
    };
    std::vector<Heard> heard() const {
        std::vector<Heard> out;
        for (const auto& utterance : engine->spoken()) {
            out.push_back({platform::secondsOf(utterance.time - shownAtTime_), utterance.text});
        }
        return out;
    }
    // The session's changes since the page came on screen, one line each ("positioningState running").
    const std::vector<std::pair<double, std::string>>& events() const { return events_; }
    // When the first event reading `what` happened; none if it never did.
    std::optional<double> timeOf(const std::string& what) const {
        for (const auto& [time, text] : events_) {
            if (text == what) return time;
        }
        return std::nullopt;
    }

    template <class V>
    const V* shown() {
        platform::Node* node = host->findType<V>();
        return node ? node->view().as<V>() : nullptr;
    }

    std::shared_ptr<platform::av::RecordingSpeechEngine> engine =
        std::make_shared<platform::av::RecordingSpeechEngine>(
            std::vector<platform::av::SpeechSynthesisVoice>{{"us", "Voice", "en-US", {}}}, 0.1);
    std::shared_ptr<GatedMotion> motion;
    std::shared_ptr<CaptureSession> session;
    std::shared_ptr<SpeechSynthesizer> speech;
    std::unique_ptr<platform::TreeHost> host;

private:
    void settleCamera() {
        const auto& scene = phone_->scene();
        const bool granted = scene.permission == platform::sim::ScenePermission::authorized ||
                             (scene.permission == platform::sim::ScenePermission::notDetermined && scene.grantsAccess);
        if (!scene.hasDepthCamera || !granted) return;
        const auto& camera = session->cameraSession()->captureSession();
        if (!waitFor([&] { return camera->isRunning(); })) ADD_FAILURE() << "the camera never started";
    }

    template <class T>
    void note(const platform::AnyPublisher<T>& publisher, const std::string& name,
              std::function<std::string(const T&)> text) {
        subscriptions_.push_back(publisher.sink([this, name, text](const T& value) {
            if (host) events_.push_back({now(), name + " " + text(value)});
        }));
    }
    void watchSession() {
        auto state = [](const auto& s) { return std::string(rawValue(s)); };
        note<CaptureSessionState>(session->pub_state(), "state", state);
        note<OvrixState>(session->pub_positioningState(), "positioningState", state);
        note<OvrixState>(session->pub_posingState(), "posingState", state);
        note<OvrixState>(session->pub_recordingState(), "recordingState", state);
        note<int>(session->pub_recordingCountDown(), "count", [](int n) { return std::to_string(n); });
        note<std::optional<CaptureFailure>>(session->pub_failure(), "failure",
                                            [](const auto& f) { return f ? std::string(rawValue(f->step)) : "none"; });
    }

    PhoneFakes fakes_;
    std::optional<platform::sim::SimulatedWorld> phone_;
    std::shared_ptr<ShutteredCamera> shutter_;
    std::vector<platform::AnyCancellable> subscriptions_;
    std::vector<std::pair<double, std::string>> events_;
    double shownAt_ = 0;
    platform::TimePoint shownAtTime_{};
};

// The text a key (or a spoken number) is heard as.
inline std::string spokenText(const std::string& keyOrText) {
    return keyOrText.find('.') == std::string::npos ? keyOrText : stringValue(platform::LocalizedStringKey(keyOrText));
}

// The prompts heard match `expected` (keys, or numbers as spoken) one for one, each begun within a
// tenth of a second of its time.
inline void expectHeard(const std::vector<PageRig::Heard>& heard, const std::vector<std::pair<double, std::string>>& expected) {
    std::ostringstream all;
    for (const auto& h : heard) all << "  " << h.time << " \"" << h.text << "\"\n";
    ASSERT_EQ(heard.size(), expected.size()) << all.str();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(heard[i].text, spokenText(expected[i].second)) << "prompt " << i << "\n" << all.str();
        EXPECT_NEAR(heard[i].time, expected[i].first, 0.1) << expected[i].second << "\n" << all.str();
    }
}

}  // namespace ovrix::testing
