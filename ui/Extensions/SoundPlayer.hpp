#pragma once

#include <memory>
#include <string_view>

#include "platform/av/AudioPlayer.hpp"

namespace ovrix {

// A platform audio player of the framework bundle's sound `sound` ("<sound>.caf"). A sound the bundle
// lacks means a broken framework: the process stops. A file that is not readable audio throws the
// platform's `TypedError<SoundFileError>`.
std::shared_ptr<platform::av::AudioPlayer> makeSoundPlayer(std::string_view sound);

}  // namespace ovrix
