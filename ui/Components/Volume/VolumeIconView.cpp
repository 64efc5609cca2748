/*
 * Turns a volume into one of four icons and keeps the shown volume current from two sources: a
 * read on appearing and the stream of reported changes. Both write the same state, from which
 * `body` picks the icon.
 */
#include "ui/Components/Volume/VolumeIconView.hpp"

#include "platform/av/AudioSession.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/Components/Volume/OutputVolumeChanges.hpp"
#include "ui/Theme/ImageTokens.hpp"

namespace ovrix {

using namespace platform;

VolumeIconView::Level VolumeIconView::level(float volume) {
    // Written as a negation because comparisons with NaN are false: testing `volume <= 0` instead
    // would let NaN fall through to high.
    if (!(volume > 0.0f)) return Level::mute;
    if (volume < 0.34f) return Level::low;
    if (volume < 0.67f) return Level::medium;
    return Level::high;
}

const Image& VolumeIconView::volumeIcon(float volume) {
    switch (level(volume)) {
        case Level::mute: return ImageTokens::volumeMute();
        case Level::low: return ImageTokens::volumeLow();
        case Level::medium: return ImageTokens::volumeMedium();
        case Level::high: return ImageTokens::volumeHigh();
    }
    // Reached only for a value outside the four enumerators; it gives the function a result on
    // that path too.
    return ImageTokens::volumeMute();
}

AnyView VolumeIconView::body() const {
    auto shown = volume;
    return ZStack({
                      Circle().fill(theme->iconBackgroundColor()),
                      volumeIcon(*volume).foregroundColor(theme->primaryIconColor()).scaleEffect(1.5),
                  })
        .frame(64, 64)
        // Subscribed before the read on appearing, so no change falls between the two.
        .onReceive(outputVolumeChanges(), [shown](const float& reported) { shown.set(reported); })
        .onAppear([shown] { shown.set(av::AudioSession::sharedInstance().outputVolume()); });
}

AnyView VolumeIconView_Previews::previews() { return VolumeIconView(); }

}  // namespace ovrix
