/*
 * Builds the volume check as a card over a full-screen blur, with a demo view that supplies the
 * flag and the player from its own state.
 */
#include "ui/CaptureFlow/Pages/VolumePageView.hpp"

#include "ui/Components/Blurs/BlurView.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"
#include "ui/Components/Volume/VolumeCard.hpp"

namespace ovrix {

using namespace platform;

AnyView VolumePageView::body() const {
    // The card is given the same binding that presents it, so writing false there closes it.
    return cardAlert(BlurView(BlurStyle::systemMaterialDark).ignoresSafeArea(), showAudio,
                     [card = VolumeCard(showAudio, audioPlayer)] { return AnyView(card); }, nullptr);
}

AnyView VolumePageDemoView::body() const { return VolumePageView(showAudio.binding(), player.get()); }

AnyView VolumePageDemoView_Previews::previews() { return VolumePageDemoView(); }

}  // namespace ovrix
