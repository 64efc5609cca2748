/*
 * Presents a banner card at the top or bottom of its container, without a backdrop. As with the
 * alert, the caller's flag is copied into `showCard` under animation, and `showCard` decides
 * whether the card is in the stack. A permitted tap clears the caller's flag, which leads back
 * through the same path to remove the card.
 */
#include "ui/Components/Card/OvrixCardBanner.hpp"

#include "platform/ui/Button.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui/Components/Card/CardPresentation.hpp"
#include "ui/Components/Card/OvrixCard.hpp"

namespace ovrix {

using namespace platform;

// The form without a tap setting turns tap-to-dismiss on; the short `cardBanner` below passes
// false instead.
OvrixCardBanner::OvrixCardBanner(Binding<bool> isPresented, Position position, const platform::Closure<AnyView()>& content,
                                 platform::Closure<void()> onDismiss)
    : OvrixCardBanner(std::move(isPresented), position, true, content, std::move(onDismiss)) {}

// Runs the content closure once, at construction; `body` reuses the resulting view each time the
// banner is shown.
OvrixCardBanner::OvrixCardBanner(Binding<bool> isPresented, Position position, bool enableTapToDismiss,
                                 const platform::Closure<AnyView()>& content, platform::Closure<void()> onDismiss)
    : isPresented(std::move(isPresented)),
      content(content()),
      position(position),
      enableTapToDismiss(enableTapToDismiss),
      onDismiss(std::move(onDismiss)) {}

AnyView OvrixCardBanner::body() const {
    std::vector<AnyView> layers;
    // The closure just returns the stored view, and `OvrixCard` calls it during construction, so
    // `this` isn't held beyond this statement.
    if (*showCard) layers.push_back(OvrixCard(cardStyle(position), [this] { return content; }));
    // With no backdrop to carry it, the tap gesture goes on the stack itself. The flag handlers
    // are attached there too, so they stay in place while the stack is empty.
    return card_presentation::followingFlag(ZStack(Alignment::center(), std::move(layers)), animation, isPresented,
                                            showCard)
        .onTapGesture(1, card_presentation::tapDismissal(isPresented, enableTapToDismiss, onDismiss));
}

AnyView cardBanner(const AnyView& view, Binding<bool> isPresented, Position position, bool enableTapToDismiss,
                   const platform::Closure<AnyView()>& content, platform::Closure<void()> onDismiss) {
    // The banner is stacked in front of `view` and doesn't change the view's own content.
    return ZStack(Alignment::center(),
                  {view, OvrixCardBanner(std::move(isPresented), position, enableTapToDismiss, content,
                                         std::move(onDismiss))});
}

AnyView cardBanner(const AnyView& view, Binding<bool> isPresented, const platform::Closure<AnyView()>& content,
                   platform::Closure<void()> onDismiss) {
    // The short form fixes two choices: the top position, and no dismissal by tap, so the caller
    // has to clear the flag.
    return cardBanner(view, std::move(isPresented), Position::top, false, content, std::move(onDismiss));
}

AnyView OvrixCardBannerDemo::body() const {
    // Button and banner share one state: the button flips it, and the banner follows it through
    // the binding. The nullptr means that nothing is called on dismissal.
    return cardBanner(
        Button("Show Banner", [showCard = showCard] { showCard.set(!showCard.get()); }), showCard.binding(),
        [] { return AnyView(Text("This is a banner")); }, nullptr);
}

AnyView OvrixCardBannerDemo_Previews::previews() { return OvrixCardBannerDemo(); }

}  // namespace ovrix
