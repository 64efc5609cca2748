/*
 * Plays back scripted outcomes to detection requests, under one mutex and one condition variable
 * shared by requests and test threads. A request counts itself as entered, waits while requests
 * are held, takes the front outcome, counts itself as completed, and only then returns or fails.
 */
#include "testing/doubles/ScriptedBodyPoseDetector.hpp"

#include <utility>

#include "platform/vision/VisionError.hpp"

namespace platform::vision {

void ScriptedBodyPoseDetector::pushResults(Results results) {
    std::lock_guard lock(mutex_);
    outcomes_.emplace_back(std::move(results));
}

void ScriptedBodyPoseDetector::pushFailure(std::string message) {
    std::lock_guard lock(mutex_);
    outcomes_.emplace_back(Failure{std::move(message)});
}

void ScriptedBodyPoseDetector::holdRequests() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void ScriptedBodyPoseDetector::completeNext() {
    {
        std::lock_guard lock(mutex_);
        // Permits add up and are kept until a held request uses one: two calls made before any
        // request arrives let the next two through.
        ++permits_;
    }
    changed_.notify_all();
}

void ScriptedBodyPoseDetector::releaseAll() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    changed_.notify_all();
}

std::size_t ScriptedBodyPoseDetector::requestCount() const {
    std::lock_guard lock(mutex_);
    return entered_;
}

void ScriptedBodyPoseDetector::waitForRequests(std::size_t count) const {
    std::unique_lock lock(mutex_);
    // There is no time limit: if too few requests come, this blocks for good.
    changed_.wait(lock, [&] { return entered_ >= count; });
}

std::size_t ScriptedBodyPoseDetector::completedCount() const {
    std::lock_guard lock(mutex_);
    return completed_;
}

void ScriptedBodyPoseDetector::waitForCompleted(std::size_t count) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return completed_ >= count; });
}

std::vector<platform::Bitmap> ScriptedBodyPoseDetector::images() const {
    std::lock_guard lock(mutex_);
    return images_;
}

ScriptedBodyPoseDetector::Results ScriptedBodyPoseDetector::detectHumanBodyPoses(const platform::Bitmap& image) {
    std::unique_lock lock(mutex_);
    ++entered_;
    images_.push_back(image);
    changed_.notify_all();
    // Waiting frees the mutex, so the test can still script outcomes or grant permits for this
    // request.
    changed_.wait(lock, [&] { return !holding_ || permits_ > 0; });
    // Only a held request spends a permit; one let through by a release leaves the count as it
    // was.
    if (holding_) --permits_;

    std::optional<Outcome> outcome;
    // The outcome is taken on leaving, not on entering, so requests held together get theirs in
    // the order they wake.
    if (!outcomes_.empty()) {
        outcome = std::move(outcomes_.front());
        outcomes_.pop_front();
    }
    // Failures count as completed too, and a waiter may wake before the caller has its result.
    ++completed_;
    changed_.notify_all();
    lock.unlock();

    if (!outcome) raise(VisionError::requestFailed, "no scripted result");
    if (auto* failure = std::get_if<Failure>(&*outcome)) raise(VisionError::requestFailed, failure->message);
    return std::get<Results>(std::move(*outcome));
}

}  // namespace platform::vision
