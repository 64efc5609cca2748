#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "platform/av/AudioMixer.hpp"
#include "platform/av/AudioPlayer.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "tests/support/OpenDescriptors.hpp"
#include "tests/support/TimeLimits.hpp"
#include "tests/support/memory/LargeAllocationsFail.hpp"

using namespace platform::av;

namespace {

const std::filesystem::path fixtures = std::filesystem::path(OVRIX_FIXTURES_DIR) / "audio";
const std::filesystem::path tone = fixtures / "tone-100ms.caf";  // 0.1 s, 440 Hz, amplitude 0.5

struct FinishLog : AudioPlayerDelegate {
    std::vector<bool> finishes;
    void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) override {
        finishes.push_back(successfully);
        if (successfully) player.stop();
    }
};

class AudioPlayerTests : public ::testing::Test {
protected:
    platform::ManualClock clock;
    std::shared_ptr<AudioMixer> mixer = AudioMixer::makeSilent();
    std::shared_ptr<FinishLog> log = std::make_shared<FinishLog>();

    std::shared_ptr<AudioPlayer> makePlayer(const std::filesystem::path& path = tone) {
        auto player = AudioPlayer::create(path, AudioFileType::coreAudioFormat, mixer);
        player->setDelegate(log);
        return player;
    }
};

float peak(const std::vector<float>& samples) {
    float result = 0;
    for (float s : samples) result = std::max(result, std::abs(s));
    return result;
}

}  // namespace

TEST_F(AudioPlayerTests, PlaysToTheEndThenReportsSuccessOnTheMainQueue) {
    auto player = makePlayer();
    EXPECT_NEAR(player->duration(), 0.1, 1e-9);
    ASSERT_TRUE(player->prepareToPlay());
    EXPECT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());

    clock.advance(0.09);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(log->finishes.empty());

    clock.advance(0.02);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(log->finishes, std::vector<bool>{true});
    EXPECT_EQ(mixer->activeVoiceCount(), 0u);
}

TEST_F(AudioPlayerTests, PlayWhilePlayingChangesNothing) {
    auto player = makePlayer();
    player->play();
    clock.advance(0.06);
    player->play();  // no restart, no second copy
    EXPECT_EQ(mixer->activeVoiceCount(), 1u);
    clock.advance(0.05);
    EXPECT_EQ(log->finishes, std::vector<bool>{true});
}

TEST_F(AudioPlayerTests, StopThenPlayStartsFromTheBeginning) {
    auto player = makePlayer();
    player->play();
    clock.advance(0.06);
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(mixer->activeVoiceCount(), 0u);

    player->play();
    clock.advance(0.06);
    EXPECT_TRUE(player->isPlaying());  // a resumed sound would have ended by now
    clock.advance(0.05);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(log->finishes, std::vector<bool>{true});  // stop() itself reports nothing

    player->play();  // after a finish the sound plays again
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(AudioPlayerTests, PlayersMixAtTheirOwnGain) {
    auto a = makePlayer();
    auto b = makePlayer();
    a->setVolume(0.5f);
    EXPECT_EQ(a->volume(), 0.5f);
    a->play();
    std::vector<float> out(480 * AudioMixer::channels);
    mixer->render(out.data(), 480);
    EXPECT_NEAR(peak(out), 0.25f, 0.01f);

    a->stop();
    b->setVolume(0.5f);
    a->play();
    b->play();  // both from the start, in phase: they add up
    EXPECT_EQ(mixer->activeVoiceCount(), 2u);
    mixer->render(out.data(), 480);
    EXPECT_NEAR(peak(out), 0.5f, 0.02f);
}

TEST_F(AudioPlayerTests, VolumeIsClampedToTheUnitRange) {
    auto player = makePlayer();
    player->setVolume(3.0f);
    EXPECT_EQ(player->volume(), 1.0f);
    player->setVolume(-1.0f);
    EXPECT_EQ(player->volume(), 0.0f);
}

TEST_F(AudioPlayerTests, UnreadableFilesFailWithTheirPath) {
    for (const auto& path : {fixtures / "not-audio.caf", fixtures / "missing.caf"}) {
        SCOPED_TRACE(path);
        try {
            makePlayer(path);
            FAIL() << "expected an error";
        } catch (const platform::TypedError<SoundFileError>& error) {
            EXPECT_EQ(error.code(), SoundFileError::unreadableAudioFile);
            EXPECT_NE(error.message().find(path.string()), std::string::npos);
        }
    }
}

// A sound file that cannot be opened for want of descriptors is running out, not audio that cannot
// be read: the flow's own sounds abort on the one and end on the other.
TEST_F(AudioPlayerTests, NoDescriptorLeftIsRunningOutNotAnUnreadableFile) {
    if (!ovrix::testing::descriptorsMayRunOut()) GTEST_SKIP() << ovrix::testing::kSanitizerNeedsDescriptors;
    ovrix::testing::DescriptorsRunOut runOut;
    ovrix::testing::expectRunningOutOfDescriptors([&] { makePlayer(); });
}

TEST_F(AudioPlayerTests, DestroyedPlayerLeavesTheMix) {
    auto player = makePlayer();
    player->play();
    player.reset();
    EXPECT_EQ(mixer->activeVoiceCount(), 0u);
    clock.advance(0.2);
    EXPECT_TRUE(log->finishes.empty());
}

TEST(AudioMixerTests, FallsBackToTheSilentSinkWhenNoDeviceOpens) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto mixer = AudioMixer::openDevice();
    EXPECT_TRUE(mixer->isSilent());
    previous ? setenv("SDL_AUDIODRIVER", saved.c_str(), 1) : unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioMixerTests, OpensTheDummyDriverAsADevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto mixer = AudioMixer::openDevice();
    EXPECT_EQ(mixer->output(), AudioMixer::Output::device);
    unsetenv("SDL_AUDIODRIVER");
}

// The sound server's client makes a 64 MiB shared-memory file as the device opens. Under a smaller
// file-size limit, with SIGXFSZ at its default as a shell's `ulimit -f` leaves it, the mixer still
// opens (on the next driver, or the silent sink), and the thread's signals are as they were. The
// server named exists nowhere: nothing is played, the client only starts.
TEST(AudioMixerTests, OpensUnderAFileSizeLimitBelowTheSoundServersMemory) {
    bool pulse = false;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) pulse = pulse || std::string(SDL_GetAudioDriver(i)) == "pulseaudio";
    if (!pulse) GTEST_SKIP() << "SDL has no PulseAudio driver here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto openUnderTheLimit = [] {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4 << 20;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        ::setenv("PULSE_SERVER", "unix:/ovrix-no-such-sound-server", 1);
        AudioMixer::openDevice();
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        std::exit(sigismember(&mask, SIGXFSZ) ? 2 : 0);
    };
    EXPECT_EXIT(openUnderTheLimit(), ::testing::ExitedWithCode(0), "");
}

// The device's sound is made on SDL's thread, whose C code no exception may cross: a mix that finds
// no memory plays silence, and the main thread hears why from its run loop; once memory is there
// again the sound ends as it would.
TEST(AudioMixerTests, AMixWithoutMemoryIsSilenceAndTheMainThreadHearsWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto mixWithoutMemory = [] {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        auto mixer = AudioMixer::openDevice();
        if (mixer->output() != AudioMixer::Output::device) std::exit(3);
        bool ended = false;
        // Ten seconds of sound, cut short once nothing can be had: it ends without memory.
        auto voice = mixer->start(std::make_shared<SoundBuffer>(std::vector<float>(480000, 0.1f), 1, 48000), 1.0f,
                                  [&ended] { ended = true; });
        const auto giveUp = std::chrono::steady_clock::now() + ovrix::testing::timeLimit(20);
        // Told, without allocating, when another thread hands the main thread a failure.
        static std::atomic<bool> woken{false};
        platform::RunLoop::main().setWakeUpHandler([] { woken = true; });
        {
            // Nothing at all: the list of the voices that ended cannot be made.
            const ovrix::testing::LargeAllocationsFail outOfMemory(1);
            voice->endAt(voice->position() + 480);
            while (!woken && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
        }
        bool heard = false;
        while (!ended && std::chrono::steady_clock::now() < giveUp) {
            try {
                platform::RunLoop::main().drain();
            } catch (const std::bad_alloc&) {
                heard = true;
            }
            std::this_thread::yield();
        }
        std::exit(heard && ended ? 0 : 4);
    };
    EXPECT_EXIT(mixWithoutMemory(), ::testing::ExitedWithCode(0), "");
}

TEST(AudioMixerTests, SilentSinkConsumesSoundOnlyAsTheClockMoves) {
    platform::ManualClock clock;
    auto mixer = AudioMixer::makeSilent();
    auto buffer = std::make_shared<SoundBuffer>(std::vector<float>(4800, 0.1f), 1, 48000);
    int ended = 0;
    auto voice = mixer->start(buffer, 1.0f, [&ended] { ++ended; });
    clock.runUntilIdle();
    EXPECT_EQ(voice->position(), 0u);
    clock.advance(0.05);
    EXPECT_EQ(voice->position(), 2400u);
    clock.advance(0.05);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(voice->isActive());
}

// Every test program runs with OVRIX_AUDIO_OUTPUT=silent, so nothing a test plays reaches a device.
TEST(AudioMixerTests, SharedMixerOfTestsIsTheSilentSink) {
    EXPECT_TRUE(AudioMixer::shared()->isSilent());
}
