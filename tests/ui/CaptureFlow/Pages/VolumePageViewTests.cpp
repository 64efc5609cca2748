#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "PageTestSupport.hpp"
#include "platform/av/SystemVolume.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/CaptureFlow/Pages/VolumePageView.hpp"
#include "ui/Components/Blurs/BlurView.hpp"
#include "ui/Components/Volume/VolumeCard.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// A phone whose output volume stands at `volume`, the camera refused.
sim::Scene volumeScene(double volume) {
    sim::Scene scene;
    scene.name = "volume";
    scene.permission = sim::ScenePermission::denied;
    scene.volume = sim::Track<double>::constant(volume);
    return scene;
}

// Page 0 as the root view holds it, over a white screen: the system volume is read once when it comes
// on screen and the check is presented below 0.75; the capture starts when the flag falls.
struct VolumeStep : View<VolumeStep> {
    State<bool> showAudio{false};
    std::shared_ptr<AudioPlayer> player;
    std::function<void()> start;
    VolumeStep(std::shared_ptr<AudioPlayer> player, std::function<void()> start)
        : player(std::move(player)), start(std::move(start)) {}
    AnyView body() const override {
        return ZStack({ColorView(Color::white()).ignoresSafeArea(), VolumePageView(showAudio.binding(), player)})
            .onAppear([showAudio = showAudio] {
                if (av::SystemVolume::shared().volume() < 0.75f) showAudio.set(true);
            })
            .onChange(*showAudio, [start = start](const bool& shown) {
                if (!shown) start();
            });
    }
};

}  // namespace

// Below 0.75 the check comes up over the dark blur and only its Continue takes it away, once, whatever
// the volume is by then; from 0.75 up the page is the blur alone and starts nothing.
TEST(VolumePage, TheCheckComesBelowThreeQuartersAndOnlyContinueClosesIt) {
    for (const double volume : {0.6, 0.74, 0.75, 0.9}) {
        SCOPED_TRACE(volume);
        PageRig phone(volumeScene(volume));
        int starts = 0;
        auto player = AudioPlayer::make();
        phone.show(VolumeStep(player, [&] { ++starts; }));
        phone.runUntil(0.5);
        const bool presented = volume < 0.75;
        EXPECT_EQ(phone.host->findType<VolumeCard>() != nullptr, presented);

        // The blur covers the whole screen, the status bar and home indicator included.
        Node* blur = phone.host->findType<BlurView>();
        ASSERT_TRUE(blur);
        EXPECT_EQ(blur->frame(), (Rect{0, 0, 390, 844}));
        EXPECT_EQ(blur->view().as<BlurView>()->style, BlurStyle::systemMaterialDark);
        const Pixel statusBar = phone.host->render().pixel(195, 10);
        EXPECT_LT(statusBar.red, 120) << "white beneath, darkened";

        if (!presented) {
            EXPECT_EQ(starts, 0);
            continue;
        }
        phone.host->record();
        phone.host->tap(Point{195, 20});  // the backdrop: no dismissal
        phone.clock().runUntilIdle();
        phone.runUntil(1.0);
        EXPECT_TRUE(phone.host->findType<VolumeCard>());
        EXPECT_EQ(starts, 0);
        ASSERT_TRUE(phone.tapText("Button.Continue"));
        phone.runUntil(1.5);
        EXPECT_FALSE(phone.host->findType<VolumeCard>());
        EXPECT_EQ(starts, 1);
        EXPECT_FLOAT_EQ(av::SystemVolume::shared().volume(), static_cast<float>(volume));
    }
}
