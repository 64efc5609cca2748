/*
 * Turns a sound's bare name into a platform audio player by finding its .caf file in the framework
 * bundle.
 */
#include "ui/Extensions/SoundPlayer.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Shared/OvrixBundle.hpp"

namespace ovrix {

std::shared_ptr<platform::av::AudioPlayer> makeSoundPlayer(std::string_view sound) {
    auto url = ovrixBundle().urlForResource(sound, "caf");
    if (!url) {
        // A string_view need not end in a null character, so %s gets a std::string copy.
        std::fprintf(stderr, "Missing sound resource \"%s.caf\" in %s\n", std::string(sound).c_str(),
                     ovrixBundle().bundlePath().c_str());
        std::abort();
    }
    return platform::av::AudioPlayer::create(url->path(), platform::av::AudioFileType::coreAudioFormat);
}

}  // namespace ovrix
