#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/vision/BodyPoseDetector.hpp"

namespace platform::vision {

// A detector for tests: each request gets the next outcome a test scripted (results, absent results or
// a failure), and a test can hold requests inside the detector until it lets them complete, so that
// "the poses of a frame come from an earlier request" can be checked step by step.
class ScriptedBodyPoseDetector : public BodyPoseDetector {
public:
    using Results = std::optional<std::vector<HumanBodyPoseObservation>>;

    void pushResults(Results results);
    // The request fails with this message.
    void pushFailure(std::string message);

    // From now on each request waits until `completeNext()` lets it finish.
    void holdRequests();
    // Lets one held request (or the next one to arrive) finish.
    void completeNext();
    // Stops holding and lets every waiting request finish.
    void releaseAll();

    // Requests that have entered the detector so far.
    std::size_t requestCount() const;
    // Blocks until at least `count` requests have entered the detector.
    void waitForRequests(std::size_t count) const;
    // Requests that have left the detector so far.
    std::size_t completedCount() const;
    void waitForCompleted(std::size_t count) const;
    // The images analysed, in the order the requests entered.
    std::vector<platform::Bitmap> images() const;

    // With nothing scripted, a request fails with "no scripted result".
    Results detectHumanBodyPoses(const platform::Bitmap& image) override;

private:
    struct Failure {
        std::string message;
    };
    using Outcome = std::variant<Results, Failure>;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Outcome> outcomes_;
    std::vector<platform::Bitmap> images_;
    bool holding_ = false;
    std::size_t permits_ = 0;
    std::size_t entered_ = 0;
    std::size_t completed_ = 0;
};

}  // namespace platform::vision
