#pragma once

#include <concepts>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "platform/ui/LocalizedStringKey.hpp"

namespace ovrix {

// A detection result with words: the key of its on-screen text and the key of its spoken prompt.
template <class T>
concept LocalizedBodyError = requires(const T& value) {
    { localizedText(value) } -> std::same_as<platform::LocalizedStringKey>;
    { localizedVoice(value) } -> std::same_as<platform::LocalizedStringKey>;
};

// A failed verdict has the empty key: its words are those of its failure. The approved verdict has the
// positioning-complete keys, whichever check gave it.
platform::LocalizedStringKey localizedText(const DetectionFeedback& feedback);
platform::LocalizedStringKey localizedVoice(const DetectionFeedback& feedback);

platform::LocalizedStringKey localizedText(DetectionFailure failure);
platform::LocalizedStringKey localizedVoice(DetectionFailure failure);

static_assert(LocalizedBodyError<DetectionFeedback>);
static_assert(LocalizedBodyError<DetectionFailure>);

}  // namespace ovrix
