/*
 * Presents a card over a full-screen backdrop, driven by two flags. The caller's `isPresented`
 * says what is wanted, and the private `showCard` follows it inside `withAnimation` and decides
 * which layers exist. A permitted backdrop tap clears the caller's flag, and `showCard` then
 * follows as for any other change. The `cardAlert` functions stack this presenter over an existing
 * view.
 */
#include "ui/Components/Card/OvrixCardAlert.hpp"

#include "platform/ui/AnyTransition.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui/Components/Card/CardPresentation.hpp"
#include "ui/Components/Card/OvrixCard.hpp"

namespace ovrix {

using namespace platform;

// Turns tap-to-dismiss on, whereas the short `cardAlert` below turns it off, so the default
// depends on which way the alert is made.
OvrixCardAlert::OvrixCardAlert(Binding<bool> isPresented, OvrixCardStyle style, const platform::Closure<AnyView()>& content,
                               platform::Closure<void()> onDismiss)
    : OvrixCardAlert(std::move(isPresented), style, true, content, std::move(onDismiss)) {}

// The content closure runs here, at construction, even if the card is never shown.
OvrixCardAlert::OvrixCardAlert(Binding<bool> isPresented, OvrixCardStyle style, bool enableTapToDismiss,
                               const platform::Closure<AnyView()>& content, platform::Closure<void()> onDismiss)
    : isPresented(std::move(isPresented)),
      content(content()),
      style(style),
      enableTapToDismiss(enableTapToDismiss),
      onDismiss(std::move(onDismiss)) {}

AnyView OvrixCardAlert::fullScreenLightGrayOverlay() const {
    return ColorView(theme->overlayColor())
        .edgesIgnoringSafeArea(Edges::all)
        .transition(AnyTransition::opacity())
        .animation(animation)
        .onTapGesture(1, card_presentation::tapDismissal(isPresented, enableTapToDismiss, onDismiss));
}

AnyView OvrixCardAlert::body() const {
    std::vector<AnyView> layers;
    // Tests `showCard` and not `isPresented`, so the layers come and go in the animated change
    // that the transitions need. The backdrop goes in first to lie under the card.
    if (*showCard) {
        layers.push_back(fullScreenLightGrayOverlay());
        // Capturing `this` is enough because `OvrixCard` calls the closure in its constructor and
        // doesn't store it.
        layers.push_back(OvrixCard(style, [this] { return content; }).padding());
    }
    // The flag handlers sit on the stack, which is there even with no layers, so a hidden
    // presenter still notices the flag turning true.
    return card_presentation::followingFlag(ZStack(Alignment::center(), std::move(layers)), animation, isPresented,
                                            showCard);
}

AnyView cardAlert(const AnyView& view, Binding<bool> isPresented, const platform::Closure<AnyView()>& content,
                  platform::Closure<void()> onDismiss) {
    return cardAlert(view, std::move(isPresented), false, content, std::move(onDismiss));
}

AnyView cardAlert(const AnyView& view, Binding<bool> isPresented, bool enableTapToDismiss,
                  const platform::Closure<AnyView()>& content, platform::Closure<void()> onDismiss) {
    // The presenter comes second in the stack, which puts it in front of `view`.
    return ZStack(Alignment::center(),
                  {view, OvrixCardAlert(std::move(isPresented), OvrixCardStyle::alert, enableTapToDismiss, content,
                                        std::move(onDismiss))});
}

AnyView OvrixCardAlertDemo::body() const {
    // With the demo's flag true from the start, the presenter's own `showCard` is still false at
    // first; its appear handler then brings the card in.
    return cardAlert(
        Button("Show Card", [showCard = showCard] { showCard.set(!showCard.get()); }), showCard.binding(),
        [] { return AnyView(Text("This is an alert")); }, nullptr);
}

AnyView OvrixCardAlertDemo_Previews::previews() { return OvrixCardAlertDemo(); }

}  // namespace ovrix
