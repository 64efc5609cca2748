/*
 * Runs a motion detector until the phone has been held level long enough. The detector's verdict
 * reaches the main thread debounced and, while the step runs, each change restarts a one-shot
 * timer that finishes the step if the verdict is level when it fires. A second subscription, made
 * anew at each start, records only what that run measured. Without device motion the step finishes
 * at once.
 */
#include "core/StateManagers/LevelManager.hpp"

#include <atomic>

namespace ovrix {

LevelManager::LevelManager(double waitTime, double maximumTiltDegrees)
    : waitTime_(waitTime), motionDetector_(std::make_shared<MotionDetector>(maximumTiltDegrees)) {}

// The subscriptions need weak_from_this, which works only once a shared_ptr owns the object, so
// they are made here and not in the constructor.
std::shared_ptr<LevelManager> LevelManager::create(double waitTime, double maximumTiltDegrees) {
    std::shared_ptr<LevelManager> manager(new LevelManager(waitTime, maximumTiltDegrees));
    manager->subscribe();
    return manager;
}

void LevelManager::subscribe() {
    // Main queue first, then repeats dropped, then the debounce.
    levelStateCancelable_ = motionDetector_->pub_level()
                                .receive(platform::DispatchQueue::main())
                                .removeDuplicates()
                                .debounce(0.1, platform::DispatchQueue::main())
                                .sink([weak = weak_from_this()](MotionDetector::Level level) {
                                    auto self = weak.lock();
                                    if (!self) return;
                                    self->levelState_.set(level);
                                    if (self->state_.get() == OvrixState::running) self->check();
                                });
    // Repeats are dropped on the motion queue, before the hop to the main queue.
    verticalRotationCancelable_ = motionDetector_->pub_verticalRotation().removeDuplicates().weakAssign(
        &LevelManager::verticalRotation_, weak_from_this());
}

LevelManager::~LevelManager() {
    // The detector's running handler holds the detector itself, so releasing our pointer alone
    // would leave it measuring.
    motionDetector_->stop();
    levelStateCancelable_.cancel();
    verticalRotationCancelable_.cancel();
    measurementCancelable_.cancel();
    if (checkTimer_) checkTimer_->invalidate();
    checkTimer_.reset();
}

void LevelManager::start() {
    measuredLevelState_.set(std::nullopt);
    // The value the detector holds now comes at once and is no reading of this step; everything it
    // publishes after is. Repeats dropped and debounced as the verdict is, so both settle together.
    auto current = std::make_shared<std::atomic<bool>>(true);
    // The first exchange returns true and drops the value held at subscription; later ones return
    // false and let readings through. The flag is atomic because that first value comes on this
    // thread and later ones can come on the motion queue.
    measurementCancelable_ = motionDetector_->pub_level()
                                 .filter([current](MotionDetector::Level) { return !current->exchange(false); })
                                 .receive(platform::DispatchQueue::main())
                                 .removeDuplicates()
                                 .debounce(0.1, platform::DispatchQueue::main())
                                 .sink([weak = weak_from_this()](MotionDetector::Level level) {
                                     if (auto self = weak.lock()) self->measuredLevelState_.set(level);
                                 });
    // This must follow the subscription: without device motion the detector publishes its forced
    // verdict inside this call.
    motionDetector_->start();
    // Set before check, which may finish the step at once; setting it afterwards would overwrite
    // finished with running.
    state_.set(OvrixState::running);
    check();
}

void LevelManager::check() {
    if (!motionDetector_->isDeviceMotionAvailable()) {
        stop();
        return;
    }
    if (checkTimer_) checkTimer_->invalidate();
    checkTimer_ = platform::Timer::scheduledTimer(waitTime_, false, [weak = weak_from_this()](platform::Timer&) {
        auto self = weak.lock();
        // With a wait of 1 s, level delivered at 0 s and a tilt at 0.6 s, the timer fires at 1.6 s
        // and does nothing. Level again at 2 s re-arms it, and the step finishes at 3 s.
        if (self && self->levelState_.get() == MotionDetector::Level::level) self->stop();
    });
}

void LevelManager::stop() {
    motionDetector_->stop();
    if (checkTimer_) checkTimer_->invalidate();
    checkTimer_.reset();
    // Published last, so a subscriber that sees finished finds the detector stopped and no timer
    // pending.
    state_.set(OvrixState::finished);
}

}  // namespace ovrix
