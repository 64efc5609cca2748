/*
 * Carries camera verdicts through a debounced stream into published values and lets a one-shot
 * timer decide when the step is done. While the step runs, each delivered verdict restarts the
 * timer; if the stored verdict is approved when it fires, the step stops itself.
 */
#include "core/StateManagers/DetectionStepManager.hpp"

namespace ovrix {

DetectionStepManager::DetectionStepManager(DetectionSource source, VisionDetectionState mode, double waitTime)
    : waitTime_(waitTime), source_(std::move(source)), mode_(mode) {}

// Call this only once a shared_ptr owns the object: before that weak_from_this is empty and no
// verdict would be delivered.
void DetectionStepManager::subscribe() {
    // The debounce comes before the duplicate filter here (the level step has them the other way).
    stateCancellable_ = source_.feedback.debounce(0.1, platform::DispatchQueue::main())
                            .removeDuplicates()
                            .sink([weak = weak_from_this()](const std::optional<DetectionFeedback>& verdict) {
                                if (auto self = weak.lock()) self->deliver(verdict);
                            });
}

DetectionStepManager::~DetectionStepManager() {
    source_.setVisionDetection(VisionDetectionState::idle);
    stateCancellable_.cancel();
    if (checkTimer_) checkTimer_->invalidate();
}

void DetectionStepManager::deliver(const std::optional<DetectionFeedback>& verdict) {
    result_.set(verdict);
    acceptable_.set(verdict == DetectionFeedback::approved());
    // Outside a run, verdicts are still published but arm no timer.
    if (state_.get() == OvrixState::running) check();
}

void DetectionStepManager::check() {
    // With a wait of 2 s, approval at 0 s and a rejection at 1.5 s, the first timer is dropped and
    // the second fires at 3.5 s without finishing.
    if (checkTimer_) checkTimer_->invalidate();
    checkTimer_ = platform::Timer::scheduledTimer(waitTime_, false, [weak = weak_from_this()](platform::Timer&) {
        auto self = weak.lock();
        if (self && self->result_.get() == DetectionFeedback::approved()) self->stop();
    });
}

void DetectionStepManager::start() {
    source_.setVisionDetection(mode_);
    state_.set(OvrixState::running);
    // An approval delivered before the start is not repeated by the stream, so the timer has to be
    // armed here.
    check();
}

void DetectionStepManager::stop() {
    source_.setVisionDetection(VisionDetectionState::idle);
    if (checkTimer_) checkTimer_->invalidate();
    checkTimer_.reset();
    state_.set(OvrixState::finished);
}

}  // namespace ovrix
