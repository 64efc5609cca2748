#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/analytics/RecordingAnalyticsClient.hpp"
#include "platform/av/AudioMixer.hpp"
#include "platform/av/RecordingSpeechEngine.hpp"
#include "platform/combine/AnyCancellable.hpp"
#include "platform/device/IdleTimer.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/foundation/DesignTimePreview.hpp"
#include "platform/sim/SimulatedDevice.hpp"
#include "platform/ui/OffscreenHost.hpp"
#include "ui/Audio/SpeechSynthesizer.hpp"
#include "ui/Extensions/LocalizedStringLookup.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {
inline void PrintTo(CaptureSessionState state, std::ostream* out) { *out << rawValue(state); }
}  // namespace ovrix

namespace ovrix::testing {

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

// A person in the place the framing rules approve (2.55 m away, in the middle), arms and legs as given.
inline platform::sim::PersonState standing(double armSpread = 22, double legSpread = 6) {
    platform::sim::PersonState person;
    person.distance = 2.55;
    person.armSpread = armSpread;
    person.legSpread = legSpread;
    return person;
}
inline platform::sim::ScenePerson::Pose at(platform::sim::PersonState person) { return {person, true}; }

// One page of the flow on the simulated phone: a real capture session playing a scene, the page in the
// offscreen host at the phone's size, the recording speech engine (a tenth of a second per word) and
// a manual clock stepped one camera frame at a time. Times are seconds since the page came on screen.
class PageRig {
    // Made first: the simulated phone's scene starts on the clock current then.
    platform::ManualClock clock_;

public:
    explicit PageRig(platform::sim::Scene scene) : phone_(std::in_place, std::move(scene)) {
        platform::DesignTimePreview::setOverride(false);
        platform::av::SpeechEngine::setShared(engine);
        platform::av::AudioMixer::setShared(platform::av::AudioMixer::makeSilent());
        std::string pattern = (std::filesystem::temp_directory_path() / "ovrix-pages-XXXXXX").string();
        documents_ = ::mkdtemp(pattern.data());
        ::setenv("OVRIX_DOCUMENTS_DIR", documents_.c_str(), 1);
        platform::analytics::AnalyticsClient::install(std::make_shared<platform::analytics::RecordingAnalyticsClient>());
        platform::device::IdleTimer::install(std::make_shared<platform::device::RecordingIdleTimer>());
        session = CaptureSession::make(CaptureSessionConfiguration());
        speech = SpeechSynthesizer::make();
        watchSession();
    }
    ~PageRig() {
        host.reset();
        subscriptions_.clear();
        speech.reset();
        session.reset();
        phone_.reset();
        platform::analytics::AnalyticsClient::install(nullptr);
        platform::device::IdleTimer::install(nullptr);
        platform::av::SpeechEngine::setShared(nullptr);
        platform::av::AudioMixer::setShared(nullptr);
        platform::DesignTimePreview::setOverride(std::nullopt);
        ::unsetenv("OVRIX_DOCUMENTS_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(documents_, ignored);
    }
    PageRig(const PageRig&) = delete;
    PageRig& operator=(const PageRig&) = delete;

    platform::ManualClock& clock() { return clock_; }
    const std::filesystem::path& documents() const { return documents_; }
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

    // Puts the page on screen (the phone's size and safe area, the default theme); the page's time
    // starts now. The view tree updates on the main queue, as in an app.
    void show(const platform::AnyView& page) {
        host = std::make_unique<platform::OffscreenHost>(applyTheme(page, OvrixThemeConfiguration()),
                                                         platform::Size{390, 844}, 1,
                                                         platform::EdgeInsets{47, 0, 34, 0});
        host->graph().updateOnMainQueue();
        shownAt_ = clock_.elapsed();
        shownAtTime_ = platform::Clock::current()->now();
        events_.clear();
        host->update();
        clock_.runUntilIdle();
    }
    double now() const { return clock_.elapsed() - shownAt_; }

    // Lets the camera run, one frame interval at a time, until `time`.
    void runUntil(double time) {
        const auto& camera = session->cameraSession();
        while (now() < time - 1e-6) {
            clock_.advance(std::min(1.0 / 30, time - now()));
            camera->captureSession()->waitForPendingFrames();
            camera->visionQueue().sync([] {});
            clock_.runUntilIdle();
        }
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
    std::shared_ptr<CaptureSession> session;
    std::shared_ptr<SpeechSynthesizer> speech;
    std::unique_ptr<platform::OffscreenHost> host;

private:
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

    std::filesystem::path documents_;
    std::optional<platform::sim::SimulatedDevice> phone_;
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
