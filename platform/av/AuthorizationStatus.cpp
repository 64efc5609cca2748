/*
 * Keeps one process-wide record of the camera permission, the answer to give when asked and the
 * number of prompts, all under one mutex. requestAccess() settles an undetermined status from the
 * stored answer, then reports the result on a background queue.
 */
#include "platform/av/AuthorizationStatus.hpp"

#include <mutex>

#include "platform/dispatch/DispatchQueue.hpp"

namespace platform::av {
namespace {

struct Store {
    std::mutex mutex;
    AuthorizationStatus status = AuthorizationStatus::notDetermined;
    bool answer = true;
    int prompts = 0;
};

Store& store() {
    static Store instance;
    return instance;
}

}  // namespace

AuthorizationStatus CameraAuthorization::status() {
    std::lock_guard lock(store().mutex);
    return store().status;
}

void CameraAuthorization::setStatus(AuthorizationStatus status) {
    std::lock_guard lock(store().mutex);
    store().status = status;
}

void CameraAuthorization::setAnswerToRequest(bool grants) {
    std::lock_guard lock(store().mutex);
    store().answer = grants;
}

void CameraAuthorization::requestAccess(std::function<void(bool granted)> handler) {
    bool granted = false;
    {
        std::lock_guard lock(store().mutex);
        auto& s = store();
        // With the answer set to no, the first request counts one prompt and stores denied; a
        // second finds the status settled, counts nothing and reports false again.
        if (s.status == AuthorizationStatus::notDetermined) {
            ++s.prompts;
            s.status = s.answer ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
        }
        granted = s.status == AuthorizationStatus::authorized;
    }
    // Queued after the lock is released, with the result copied in: a later setStatus() does not
    // change what this handler hears.
    platform::DispatchQueue::global(platform::QualityOfService::userInitiated)
        .async([handler = std::move(handler), granted] {
            if (handler) handler(granted);
        });
}

int CameraAuthorization::promptCount() {
    std::lock_guard lock(store().mutex);
    return store().prompts;
}

void CameraAuthorization::reset() {
    std::lock_guard lock(store().mutex);
    store().status = AuthorizationStatus::notDetermined;
    store().answer = true;
    store().prompts = 0;
}

bool CameraAuthorization::allowsCapture() {
    // Read once, so both comparisons see the same value; status() takes the lock itself.
    const auto s = status();
    return s == AuthorizationStatus::authorized || s == AuthorizationStatus::notDetermined;
}

}  // namespace platform::av
