#pragma once

#include <optional>
#include <string>

#include "core/CaptureSession/CaptureSessionState.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/foundation/URL.hpp"

namespace ovrix {

// Why a capture cannot go on, published by the capture session beside its state so that the flow
// can show it and be closed, instead of waiting for a step that will never come.
struct OVRIX_API CaptureFailure {
    // recording: the recording could not start (its folder or camera description could not be
    // written); processing: no archive was made (the capture folder is left as it was).
    CaptureSessionState step = CaptureSessionState::recording;
    // What could not be made: the capture folder, or the archive. None without a documents folder.
    std::optional<platform::URL> url;
    // The error's own text: what went wrong, with the path at fault.
    std::string reason;

    bool operator==(const CaptureFailure&) const = default;
};

}  // namespace ovrix
