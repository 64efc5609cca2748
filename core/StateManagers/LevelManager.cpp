#include "core/StateManagers/LevelManager.hpp"

namespace ovrix {

LevelManager::LevelManager(double waitTime, double maximumTiltDegrees)
    : waitTime_(waitTime), motionDetector_(std::make_shared<MotionDetector>(maximumTiltDegrees)) {}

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
    motionDetector_->stop();
    levelStateCancelable_.cancel();
    verticalRotationCancelable_.cancel();
    if (checkTimer_) checkTimer_->invalidate();
    checkTimer_.reset();
}

void LevelManager::start() {
    motionDetector_->start();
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
        if (self && self->levelState_.get() == MotionDetector::Level::level) self->stop();
    });
}

void LevelManager::stop() {
    motionDetector_->stop();
    if (checkTimer_) checkTimer_->invalidate();
    checkTimer_.reset();
    state_.set(OvrixState::finished);
}

}  // namespace ovrix
