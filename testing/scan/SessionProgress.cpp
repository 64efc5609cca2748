/*
 * Turns the values a capture session publishes into indented report lines, delivered on the main
 * queue for as long as the object keeps its subscriptions. The closures hold their own copy of the
 * report function and do not refer to the object.
 */
#include "testing/scan/SessionProgress.hpp"

#include "platform/dispatch/DispatchQueue.hpp"

namespace ovrix::scan {

namespace {

std::string verdictText(const std::optional<DetectionFeedback>& verdict) {
    return verdict ? verdict->description() : std::string("none");
}

}  // namespace

SessionProgress::SessionProgress(const std::shared_ptr<CaptureSession>& session,
                                 std::function<void(const std::string&)> report) {
    // Without a listener nothing is subscribed, so the closures below can call report unchecked.
    if (!report) return;
    const auto main = platform::DispatchQueue::main();
    const std::weak_ptr<CaptureSession> weak = session;
    subscriptions_.push_back(session->pub_levelResult().receive(main).removeDuplicates().sink(
        [report](MotionDetector::Level level) { report("  level: " + std::string(rawValue(level))); }));
    subscriptions_.push_back(session->pub_positioningResult().receive(main).removeDuplicates().sink(
        [report](const std::optional<DetectionFeedback>& v) { report("  positioning: " + verdictText(v)); }));
    subscriptions_.push_back(session->pub_posingResult().receive(main).removeDuplicates().sink(
        [report](const std::optional<DetectionFeedback>& v) { report("  posing: " + verdictText(v)); }));
    subscriptions_.push_back(session->pub_recordingCountDown().receive(main).sink([report, weak](int count) {
        auto capture = weak.lock();
        // A count that arrives while the recording is not running, or once the session is gone, is
        // dropped. Equal counts in a row are reported each time.
        if (capture && capture->recordingState.get() == OvrixState::running) {
            report("  countdown: " + std::to_string(count));
        }
    }));
}

}  // namespace ovrix::scan
