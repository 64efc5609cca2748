#include "platform/av/EspeakSpeechEngine.hpp"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "platform/av/FileSizeSignalGuard.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "platform/foundation/FileError.hpp"

namespace platform::av {

namespace {

std::mutex espeakMutex;
int espeakSampleRate = 0;  // 0 until initialized; guarded by espeakMutex
// The installed voices, listed once: a listing reads every voice file, and they do not change while
// the program runs. Guarded by espeakMutex.
std::optional<std::vector<SpeechSynthesisVoice>> installedVoices;

struct Collector {
    std::vector<short> samples;
    std::vector<int> wordMilliseconds;
};

int collect(short* wav, int count, espeak_EVENT* events) {
    for (espeak_EVENT* event = events; event != nullptr && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        auto* collector = static_cast<Collector*>(event->user_data);
        if (collector == nullptr) continue;
        // A word event of length 0 marks no word of the text (it comes at the very end, now and then).
        if (event->type == espeakEVENT_WORD && event->length > 0) {
            collector->wordMilliseconds.push_back(event->audio_position);
        }
    }
    if (wav != nullptr && count > 0 && events != nullptr) {
        if (auto* collector = static_cast<Collector*>(events->user_data)) {
            collector->samples.insert(collector->samples.end(), wav, wav + count);
        }
    }
    return 0;  // go on
}

// Where espeak-ng reads its data, for an error to name.
std::string dataFolder() {
    const char* path = nullptr;
    espeak_Info(&path);
    return path != nullptr ? path : "espeak-ng-data";
}

// espeak-ng answers a file it could not open for want of descriptors, or memory it could not have,
// with success, or a voice half loaded (whose synthesis then crashes), or a list of voices short of
// some: only errno tells. Called with errno cleared before the espeak-ng calls it judges.
void throwIfRanOut() {
    const int error = errno;
    if (isDescriptorShortage(error)) throw PosixError(error, dataFolder());
    if (error == ENOMEM) throw std::bad_alloc();
}

// A status of espeak-ng's (an errno value, or one of its own) that says running out.
void throwIfRanOut(espeak_ng_STATUS status) {
    const int error = static_cast<int>(status);
    if (isDescriptorShortage(error)) throw PosixError(error, dataFolder());
    if (error == ENOMEM) throw std::bad_alloc();
}

// espeak_Initialize's steps, whose status tells a file that could not be read or memory that ran
// out (an errno) from data that is not there. espeak-ng (1.51) opens a sound output of its own as
// its output is set, whatever output it is asked for, and the sound server's client then makes its
// shared-memory file (FileSizeSignalGuard). Nothing is ever played through that output (speech goes
// to the mixer): when it fails, speech goes on. espeak-ng starts a thread of its own once it has
// read its data, so that step is never taken twice; a start that ran out before it, or while the
// output's buffers were made, is tried again by the next engine.
int initializeEspeak() {
    static bool dataRead = false;  // guarded by espeakMutex
    const FileSizeSignalGuard guard;
    if (!dataRead) {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        if (status != ENS_OK) {
            throwIfRanOut(status);
            return 0;
        }
        dataRead = true;
    }
    const espeak_ng_STATUS status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status != ENS_OK) {
        throwIfRanOut(status);
        return 0;
    }
    return espeak_ng_GetSampleRate();
}

// Sets the utterance's voice, else English; false when none could be set.
bool setVoice(const SpeechUtterance& utterance) {
    errno = 0;
    bool set = false;
    if (utterance.voice) {
        set = espeak_SetVoiceByName(utterance.voice->identifier.c_str()) == EE_OK ||
              espeak_SetVoiceByName(utterance.voice->name.c_str()) == EE_OK;
    }
    if (!set) set = espeak_SetVoiceByName("en-us") == EE_OK;
    throwIfRanOut();
    return set;
}

}  // namespace

std::string_view describe(SpeechEngineError error) {
    switch (error) {
        case SpeechEngineError::unavailable: return "The speech engine could not start";
    }
    return "Speech engine error";
}

EspeakSpeechEngine::EspeakSpeechEngine() {
    std::lock_guard lock(espeakMutex);
    if (espeakSampleRate <= 0) {
        const int rate = initializeEspeak();
        if (rate <= 0) raise(SpeechEngineError::unavailable, "espeak-ng data not found");
        espeak_SetSynthCallback(collect);
        espeakSampleRate = rate;
    }
    sampleRate_ = espeakSampleRate;
}

int EspeakSpeechEngine::wordsPerMinute(float rate) {
    const float bounded = std::isfinite(rate) ? std::clamp(rate, 0.0f, 1.0f) : speechUtteranceDefaultSpeechRate;
    return static_cast<int>(std::lround(80.0 + 190.0 * bounded));
}

std::string EspeakSpeechEngine::platformLanguageCode(std::string_view espeakLanguage) {
    std::string code;
    bool first = true;
    bool privateUse = false;
    std::size_t start = 0;
    while (start <= espeakLanguage.size()) {
        std::size_t end = espeakLanguage.find('-', start);
        if (end == std::string_view::npos) end = espeakLanguage.size();
        std::string part(espeakLanguage.substr(start, end - start));
        const bool letters = !part.empty() && std::all_of(part.begin(), part.end(), [](unsigned char c) {
            return std::isalpha(c) != 0;
        });
        for (auto& c : part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!first && !privateUse && letters && part.size() == 2) {
            for (auto& c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (!first && !privateUse && letters && part.size() == 4) {
            part[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
        }
        if (part == "x") privateUse = true;
        if (!first) code += '-';
        code += part;
        first = false;
        start = end + 1;
    }
    return code;
}

std::vector<SpeechSynthesisVoice> EspeakSpeechEngine::voices() {
    std::lock_guard lock(espeakMutex);
    if (installedVoices) return *installedVoices;
    std::vector<SpeechSynthesisVoice> result;
    errno = 0;
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    // A voice file that could not be opened or read is left out of the list: such a list is never kept.
    throwIfRanOut();
    for (; list != nullptr && *list != nullptr; ++list) {
        const espeak_VOICE& voice = **list;
        // `languages` is a list of (priority byte, language) pairs; the first is the voice's own.
        if (voice.languages == nullptr || voice.languages[0] == '\0') continue;
        SpeechSynthesisVoice entry;
        entry.identifier = voice.identifier != nullptr ? voice.identifier : "";
        entry.name = voice.name != nullptr ? voice.name : "";
        entry.language = platformLanguageCode(voice.languages + 1);
        result.push_back(std::move(entry));
    }
    installedVoices = result;
    return result;
}

SynthesizedSpeech EspeakSpeechEngine::synthesize(const SpeechUtterance& utterance) {
    Collector collector;
    {
        std::lock_guard lock(espeakMutex);
        // Without a voice espeak-ng has nothing to speak with (and may crash trying): silence.
        const bool voiceSet = setVoice(utterance);
        espeak_SetParameter(espeakRATE, wordsPerMinute(utterance.rate), 0);
        const std::string& text = utterance.speechString;
        if (voiceSet && !text.empty()) {
            errno = 0;
            espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &collector);
            espeak_Synchronize();
            throwIfRanOut();
        }
    }
    std::vector<float> samples(collector.samples.size());
    std::transform(collector.samples.begin(), collector.samples.end(), samples.begin(),
                   [](short s) { return static_cast<float>(s) / 32768.0f; });
    SynthesizedSpeech speech;
    for (int ms : collector.wordMilliseconds) {
        const auto frame = static_cast<std::size_t>(std::max(0, ms)) * static_cast<std::size_t>(sampleRate_) / 1000;
        speech.wordStarts.push_back(std::min(frame, samples.size()));
    }
    speech.audio = std::make_shared<SoundBuffer>(std::move(samples), 1, sampleRate_);
    return speech;
}

}  // namespace platform::av
