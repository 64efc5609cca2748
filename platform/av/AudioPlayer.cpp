/*
 * Plays a decoded sound through a mixer, holding one voice as the current playback. play() starts
 * a voice and gives the mixer a callback; at the end, didReachEnd() checks that the voice is still
 * the current one, lets go of it and tells the delegate. stop() drops the voice, so a late
 * callback no longer matches.
 */
#include "platform/av/AudioPlayer.hpp"

#include <algorithm>
#include <cmath>

namespace platform::av {

std::shared_ptr<AudioPlayer> AudioPlayer::create(const std::filesystem::path& url, AudioFileType,
                                                 std::shared_ptr<AudioMixer> mixer) {
    // Decoding up front makes an unreadable file fail here, where the caller expects it.
    auto buffer = SoundBuffer::load(url);
    if (!mixer) mixer = AudioMixer::shared();
    return std::shared_ptr<AudioPlayer>(new AudioPlayer(url, std::move(buffer), std::move(mixer)));
}

AudioPlayer::AudioPlayer(std::filesystem::path url, std::shared_ptr<const SoundBuffer> buffer,
                         std::shared_ptr<AudioMixer> mixer)
    : url_(std::move(url)), buffer_(std::move(buffer)), mixer_(std::move(mixer)) {}

AudioPlayer::~AudioPlayer() {
    if (voice_) voice_->stop();
}

void AudioPlayer::setVolume(float volume) {
    // NaN and infinities keep the old volume; finite values are clamped, so 1.7 becomes 1.
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : volume_;
    if (voice_) voice_->setGain(volume_);
}

bool AudioPlayer::prepareToPlay() { return buffer_ != nullptr; }

bool AudioPlayer::play() {
    if (isPlaying()) return true;
    std::weak_ptr<AudioPlayer> weak = weak_from_this();
    // The callback has to exist before start() returns the voice, so it finds the voice through
    // this shared slot, filled just below. The slot is weak so that the callback does not keep its
    // own voice alive.
    auto voice = std::make_shared<std::weak_ptr<MixerVoice>>();
    voice_ = mixer_->start(buffer_, volume_, [weak, voice] {
        if (auto player = weak.lock()) player->didReachEnd(voice->lock());
    });
    *voice = voice_;
    return true;
}

void AudioPlayer::stop() {
    if (voice_) voice_->stop();
    voice_.reset();
}

bool AudioPlayer::isPlaying() const { return voice_ && voice_->isActive(); }

double AudioPlayer::duration() const { return buffer_->duration(); }

void AudioPlayer::didReachEnd(const std::shared_ptr<MixerVoice>& voice) {
    // A stop and a new play may have come between the end and this delivery: that playback is not ours.
    if (!voice || voice != voice_) return;
    // Cleared before the delegate runs, so a play() made from inside it starts a new voice that
    // stays current.
    voice_.reset();
    if (auto delegate = delegate_.lock()) delegate->audioPlayerDidFinishPlaying(*this, buffer_->complete());
}

}  // namespace platform::av
