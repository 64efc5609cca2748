/*
 * Builds the process-wide speech engine on first use, under a mutex so that two threads cannot
 * build it twice, and hands it out until another is set.
 */
#include "platform/av/SpeechEngine.hpp"

#include <cstdio>
#include <mutex>

#include "platform/av/EspeakSpeechEngine.hpp"
#include "platform/av/SilentSpeechEngine.hpp"
#include "platform/foundation/Exhaustion.hpp"

namespace platform::av {

namespace {
std::mutex sharedMutex;
std::shared_ptr<SpeechEngine> sharedEngine;
}  // namespace

std::shared_ptr<SpeechEngine> SpeechEngine::shared() {
    std::lock_guard lock(sharedMutex);
    if (!sharedEngine) {
        try {
            sharedEngine = std::make_shared<EspeakSpeechEngine>();
        } catch (const std::exception& error) {
            // Running out says nothing of the engine, which must not be kept silent for good.
            if (isExhaustion(error)) throw;
            std::fprintf(stderr, "speech: %s; prompts stay silent\n", error.what());
            // The silent engine is kept like a real one: espeak is not tried again unless
            // setShared() clears the pointer.
            sharedEngine = std::make_shared<SilentSpeechEngine>();
        }
    }
    return sharedEngine;
}

void SpeechEngine::setShared(std::shared_ptr<SpeechEngine> engine) {
    std::lock_guard lock(sharedMutex);
    // A null engine makes the next shared() build one afresh.
    sharedEngine = std::move(engine);
}

std::vector<SpeechSynthesisVoice> SpeechSynthesisVoice::speechVoices() { return SpeechEngine::shared()->voices(); }

}  // namespace platform::av
