#pragma once

#include "platform/combine/AnyPublisher.hpp"

namespace ovrix {

// The shared audio session's output volume each time the session reports a change (never the volume
// it has when subscribed), read on the main queue when it is delivered there. The session reports on
// a thread of its own; ending the subscription ends the session's observation, and a delivery still
// queued then is dropped.
platform::AnyPublisher<float> outputVolumeChanges();

}  // namespace ovrix
