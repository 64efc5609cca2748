/*
 * Builds a volume card over a blurred picture, and a timed list of touches that drags its slider.
 * The two halves meet in the starting volume and in the slider's geometry: the first touch lands
 * on the thumb just because both use 20 % and the constants below match the card's layout.
 */
#include "VolumeDragScreen.hpp"

#include <memory>

#include "Screens.hpp"
#include "platform/av/SimulatedVolumeBackend.hpp"
#include "platform/av/SystemVolume.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "ui/Components/Blurs/BlurView.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"
#include "ui/Components/Volume/VolumeCard.hpp"

using namespace platform;

namespace gallery {

namespace {

// Where the card lays its slider out on the phone-sized screen: 326 points wide from x = 32, its row
// through y = 444; the thumb travels 274 points.
constexpr double kSliderX = 32;
// The track's 326 points less one thumb width of 2 × 26.
constexpr double kTravel = 274;
constexpr double kThumbRadius = 26;
constexpr double kRowY = 444;

// Gives the thumb's centre, hence the added radius: 0.2 is x = 112.8 and 1.0 is x = 332. Fractions
// are not clamped, so 1.1 gives 359.4, past the end.
Point thumbAt(double fraction) { return {kSliderX + fraction * kTravel + kThumbRadius, kRowY}; }

struct VolumeDrag : View<VolumeDrag> {
    State<bool> showAudio{true};
    std::shared_ptr<ovrix::AudioPlayer> player;

    explicit VolumeDrag(std::shared_ptr<ovrix::AudioPlayer> p) : player(std::move(p)) {}

    AnyView body() const override {
        // The card's closure takes copies of the binding and the player, so it does not depend on
        // this view value staying alive.
        auto presented = showAudio.binding();
        auto audio = player;
        AnyView camera = GeometryReader([picture = cameraPicture(0)](const GeometryProxy& p) {
                             return AnyView(Image(picture).resizable().scaledToFill().frame(p.size.width, p.size.height).clipped());
                         }).ignoresSafeArea();
        AnyView backdrop = ZStack({camera, ovrix::BlurView(BlurStyle::systemMaterialDark).ignoresSafeArea()});
        return ovrix::cardAlert(backdrop, presented, [presented, audio] { return AnyView(ovrix::VolumeCard(presented, audio)); },
                                nullptr);
    }
};

}  // namespace

AnyView volumeDragScreen() {
    // Without a simulated backend the volume stays as it is, and the script's first touch may miss
    // the thumb.
    if (auto simulated = av::SystemVolume::shared().simulatedBackend()) simulated->apply(0.2f);
    return VolumeDrag(ovrix::AudioPlayer::make());
}

std::vector<PreviewTouch> volumeDragScript() {
    using Phase = PreviewTouch::Phase;
    constexpr double touchAt = 0.6;
    constexpr int moves = 60;
    std::vector<PreviewTouch> touches{{touchAt, Phase::began, thumbAt(0.2)}};
    for (int k = 1; k <= moves; ++k) {
        // Eased in and out, from 20 % to 10 % of the travel past the end.
        const double t = static_cast<double>(k) / moves;
        // The easing 3t² − 2t³ runs from 0 to 1: halfway, at 1.1 s, it is 0.5 and the finger is at
        // 0.65 of the travel. The last move falls at 1.6 s, so the finger rests for 0.3 s before
        // it lifts.
        touches.push_back({touchAt + t, Phase::moved, thumbAt(0.2 + 0.9 * t * t * (3 - 2 * t))});
    }
    touches.push_back({1.9, Phase::ended, thumbAt(1.1)});
    return touches;
}

}  // namespace gallery
