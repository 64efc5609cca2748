#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/av/CaptureConnection.hpp"
#include "platform/av/MediaType.hpp"

namespace platform::av {

class CaptureDataOutputSynchronizer;

// Where a session sends one kind of captured data. Outputs deliver through a data output
// synchronizer, which reports their data together.
class CaptureOutput {
public:
    virtual ~CaptureOutput() = default;
    virtual MediaType outputMediaType() const = 0;

    // This output's connection for `mediaType`, or none.
    std::shared_ptr<CaptureConnection> connection(MediaType mediaType) const;
    std::vector<std::shared_ptr<CaptureConnection>> connections() const;

private:
    friend class CaptureSession;
    friend class CaptureDataOutputSynchronizer;
    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<CaptureConnection>> connections_;
    std::weak_ptr<CaptureDataOutputSynchronizer> synchronizer_;
};

}  // namespace platform::av
