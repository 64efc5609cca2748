/*
 * Assembles the card's stack and wires its two buttons outward: one reaches the audio player, the
 * other writes the caller's binding. The card keeps no volume of its own; the badge and the slider
 * each follow the system volume by themselves, so they need no link between them here. Only the
 * slider and the chime button are given the player.
 */
#include "ui/Components/Volume/VolumeCard.hpp"

#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "Shared/OvrixBundle.hpp"
#include "ui/Components/Volume/VolumeIconView.hpp"
#include "ui/Components/Volume/VolumeSlider.hpp"
#include "ui/Other/HapticFeedback.hpp"
#include "ui/Styles/PrimaryActionButtonStyle.hpp"
#include "ui/Styles/SecondaryActionButtonStyle.hpp"

namespace ovrix {

using namespace platform;

VolumeCard::VolumeCard(Binding<bool> isPresented, std::shared_ptr<AudioPlayer> audioPlayer)
    : isPresented(std::move(isPresented)), audioPlayer(std::move(audioPlayer)) {}

AnyView VolumeCard::body() const {
    const Bundle& bundle = ovrixBundle();
    // The chime closure holds the player weakly, so a button that outlives the card does not keep
    // the player alive. Once the player is gone, a tap still gives the tick but plays nothing.
    std::weak_ptr<AudioPlayer> player = audioPlayer.get();
    // The binding is copied so that the closure does not refer to this card object, which need not
    // outlive the call to `body`.
    auto presented = isPresented;
    auto playChime = [player] {
        HapticFeedback::button();
        if (auto audio = player.lock()) audio->playChime();
    };
    auto closeCard = [presented] {
        HapticFeedback::button();
        presented.set(false);
    };
    return VStack({
                      VolumeIconView(),
                      Text("Volume.Title", bundle)
                          .font(theme->titleFont().bold())
                          .foregroundColor(theme->titleTextColor())
                          .multilineTextAlignment(TextAlignment::center),
                      Text("Volume.Description", bundle)
                          .font(theme->bodyFont())
                          .foregroundColor(theme->titleTextColor())
                          .multilineTextAlignment(TextAlignment::center),
                      VolumeSlider(audioPlayer.get()),
                      Button(playChime, Label(Text("Volume.PlayChime", bundle), Image::systemName("play.circle"))
                                            .padding(Edges::horizontal, 12))
                          .buttonStyle(SecondaryActionButtonStyle())
                          .padding(Edges::top),
                      Button(closeCard, Text("Button.Continue", bundle))
                          .buttonStyle(PrimaryActionButtonStyle())
                          .padding(Edges::top),
                  })
        .padding();
}

AnyView VolumeCard_Previews::previews() { return VolumeCard(Binding<bool>::constant(true), AudioPlayer::make()); }

}  // namespace ovrix
