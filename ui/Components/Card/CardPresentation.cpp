/*
 * Holds the two pieces of behaviour the card presenters share: copying the caller's flag into the
 * presenter's own state under animation, and turning a tap into a dismissal.
 */
#include "ui/Components/Card/CardPresentation.hpp"

#include "platform/ui/Transaction.hpp"

namespace ovrix::card_presentation {

using namespace platform;

AnyView followingFlag(AnyView layers, const Animation& animation, const Binding<bool>& isPresented,
                      const State<bool>& showCard) {
    auto follow = [showCard](bool presented) { withAnimation([&] { showCard.set(presented); }); };
    // `onChange` reacts to later changes; `onAppear` covers a flag that is already true when the
    // presenter comes on screen.
    return layers.animation(animation)
        .onChange(isPresented.get(), [follow](const bool& presented) { follow(presented); })
        .onAppear([follow, isPresented] { follow(isPresented.get()); });
}

platform::Closure<void()> tapDismissal(Binding<bool> isPresented, bool enableTapToDismiss, platform::Closure<void()> onDismiss) {
    return [isPresented = std::move(isPresented), enableTapToDismiss, onDismiss = std::move(onDismiss)] {
        withAnimation([&] {
            // Checked when the tap arrives, so a tap that isn't permitted still reaches this
            // closure but changes nothing.
            if (!enableTapToDismiss) return;
            isPresented.set(false);
            // Runs after the flag is written, and may be empty: callers can pass nullptr.
            if (onDismiss) onDismiss();
        });
    };
}

}  // namespace ovrix::card_presentation
