#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/av/AudioMixer.hpp"
#include "platform/av/AudioSession.hpp"
#include "platform/av/SimulatedVolumeBackend.hpp"
#include "platform/av/SystemVolume.hpp"
#include "platform/combine/AnyCancellable.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "tests/support/memory/LargeAllocationsFail.hpp"
#include "ui/Audio/AudioPlayer.hpp"

namespace {

using platform::av::AudioMixer;
using platform::av::AudioSession;
using platform::av::SystemVolume;

class AudioPlayerTests : public ::testing::Test {
protected:
    AudioPlayerTests() {
        AudioSession::sharedInstance().reset();
        SystemVolume::shared().setBackend(backend);
        AudioMixer::setShared(mixer);
    }

    // The loudest sample of the next `seconds` of the mix.
    float peakOfNext(double seconds) {
        std::vector<float> out(static_cast<std::size_t>(seconds * AudioMixer::sampleRate) * AudioMixer::channels);
        mixer->render(out.data(), out.size() / AudioMixer::channels);
        float peak = 0;
        for (float s : out) peak = std::max(peak, std::abs(s));
        return peak;
    }

    platform::ManualClock clock;
    std::shared_ptr<AudioMixer> mixer = AudioMixer::makeSilent();
    std::shared_ptr<platform::av::SimulatedVolumeBackend> backend =
        std::make_shared<platform::av::SimulatedVolumeBackend>(0.5f);
};

}  // namespace

TEST_F(AudioPlayerTests, SetsUpTheSessionAndPlaysEachSoundAtHalfGain) {
    auto player = ovrix::AudioPlayer::make();
    auto& session = AudioSession::sharedInstance();
    EXPECT_EQ(session.category(), platform::av::AudioSessionCategory::playback);
    EXPECT_EQ(session.categoryOptions(), platform::av::AudioSessionCategoryOptions::mixWithOthers);
    EXPECT_TRUE(session.isActive());

    // The sounds peak at -3 dBFS (0.708); played at gain 0.5 they peak at half that.
    player->playChime();
    EXPECT_NEAR(peakOfNext(0.5), 0.354f, 0.01f);
    clock.advance(2);
    player->playCompleted();
    EXPECT_NEAR(peakOfNext(0.5), 0.354f, 0.01f);
}

TEST_F(AudioPlayerTests, EffectsOverlapARepeatAddsNoCopyAndAFinishedSoundPlaysAgain) {
    auto player = ovrix::AudioPlayer::make();
    player->playChime();  // 0.9 s
    player->playChime();
    EXPECT_EQ(mixer->activeVoiceCount(), 1u);
    player->playSuccess();  // 0.5 s
    EXPECT_EQ(mixer->activeVoiceCount(), 2u);

    clock.advance(0.6);
    EXPECT_EQ(mixer->activeVoiceCount(), 1u);  // the success sound has ended
    player->playChime();                       // the chime still plays: untouched
    EXPECT_EQ(mixer->activeVoiceCount(), 1u);
    clock.advance(0.4);
    EXPECT_EQ(mixer->activeVoiceCount(), 0u);

    player->playChime();
    EXPECT_EQ(mixer->activeVoiceCount(), 1u);
    EXPECT_NEAR(peakOfNext(0.5), 0.354f, 0.01f);  // from its start
}

TEST_F(AudioPlayerTests, AFailedSessionSetUpIsReportedAndCreationGoesOn) {
    AudioSession::sharedInstance().failNextSetCategory("the category is busy");
    testing::internal::CaptureStderr();
    auto player = ovrix::AudioPlayer::make();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Could not set category for AVAudioSession: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("the category is busy"), std::string::npos) << printed;
    EXPECT_FALSE(AudioSession::sharedInstance().isActive());  // activation is not tried after a failed category
    player->playSuccess();
    EXPECT_EQ(mixer->activeVoiceCount(), 1u);
}

TEST_F(AudioPlayerTests, VolumeFollowsTheSystemOnTheMainQueue) {
    auto player = ovrix::AudioPlayer::make();
    EXPECT_EQ(player->volume.get(), 0.5f);
    std::vector<float> heard;
    auto subscription = player->pub_volume().sink([&](float value) {
        EXPECT_TRUE(platform::isMainThread());
        heard.push_back(value);
    });

    player->setVolume(0.3f);
    player->setVolume(0.8f);
    EXPECT_EQ(player->volume.get(), 0.5f);  // the system applies it later
    clock.advance(0.01);
    EXPECT_EQ(SystemVolume::shared().volume(), 0.8f);
    SystemVolume::shared().waitForNotifications();  // reported off the main thread, handed to it
    clock.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 0.3f, 0.8f}));

    backend->pressVolumeDown();  // the device's buttons
    SystemVolume::shared().waitForNotifications();
    clock.runUntilIdle();
    EXPECT_EQ(player->volume.get(), SystemVolume::shared().volume());
    EXPECT_LT(player->volume.get(), 0.8f);

    // Once released, the player hears no more of the system.
    std::weak_ptr<ovrix::AudioPlayer> weak = player;
    subscription.cancel();
    player.reset();
    EXPECT_TRUE(weak.expired());
    backend->pressVolumeUp();
    SystemVolume::shared().waitForNotifications();
    clock.runUntilIdle();
}

TEST(AudioPlayerResources, AMissingOrBrokenSoundOfTheFrameworkStopsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* resources;
        const char* message;
    };
    const Case cases[] = {
        {"/localization", "Missing sound resource \"chime.caf\""},
        {"/broken-sounds", "Could not create AVAudioPlayer: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resources);
        // The child process finds its framework bundle here on first use.
        ::setenv("OVRIX_RESOURCES_DIR", (std::string(OVRIX_FIXTURES_DIR) + c.resources).c_str(), 1);
        EXPECT_DEATH(ovrix::AudioPlayer::make(), c.message);
        ::unsetenv("OVRIX_RESOURCES_DIR");
    }
}

// A sound of the framework's own read while memory ran out is no broken sound: the process is not
// stopped for it, and the error reaches the caller (the flow ends then, as for any running out).
TEST(AudioPlayerResources, NoMemoryForASoundIsNoBrokenSound) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto makeWithoutMemory = [] {
        // Less than a second of any sound.
        const ovrix::testing::LargeAllocationsFail outOfMemory(16 << 10);
        try {
            (void)ovrix::AudioPlayer::make();
        } catch (const std::bad_alloc&) {
            std::exit(0);
        }
        std::exit(3);
    };
    EXPECT_EXIT(makeWithoutMemory(), ::testing::ExitedWithCode(0), "");
}
