/*
 * Draws the speaker toggle as three stacked layers, halo, square and icon, and connects the tap
 * and the pulse to them. Colours and icon follow `isEnabled` as read during `body`. The halo's
 * size follows `isAtMaxScale`, which the appear and change handlers write inside `withAnimation`.
 */
#include "ui/Components/Buttons/AudioButton.hpp"

#include "platform/ui/Button.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui/Other/HapticFeedback.hpp"
#include "ui/Theme/ImageTokens.hpp"

namespace ovrix {

using namespace platform;

AnyView AudioButton::body() const {
    const bool enabled = *isEnabled;
    const double radius = theme->smallButtonCornerRadius();
    const Color primary = theme->primaryColor();
    // Copied into locals so that the handlers, which run after `body` has returned, capture these
    // values and not `this`.
    auto pulse = isAtMaxScale;
    auto animating = isAnimating;
    auto pulsing = animation;
    // At scale 0.8 the 50-point halo measures 40 and hides behind the 45-point square; at 1.15 it
    // measures 57.5 and shows 6.25 points on each side. With guidance off its fill is clear, so
    // the pulse can't be seen.
    return Button(
               [enabled = isEnabled] {
                   HapticFeedback::button();
                   // Reads the binding at the moment of the tap; the capture shadows the outer
                   // `enabled`, which dates from the last evaluation.
                   enabled.set(!enabled.get());
               },
               ZStack({
                   RoundedRectangle(radius)
                       .fill(enabled ? primary.opacity(0.5) : Color::clear())
                       .frame(50, 50)
                       .scaleEffect(*isAtMaxScale ? 1.15 : 0.8),
                   RoundedRectangle(radius)
                       .fill(enabled ? primary : theme->backgroundColor().opacity(0.8))
                       .frame(45, 45),
                   (enabled ? ImageTokens::volumeHigh() : ImageTokens::volumeMute())
                       .foregroundColor(enabled ? theme->secondaryIconColor() : theme->primaryIconColor())
                       .frame(18, 18),
               }))
        .padding(1)
        .onAppear([pulse, animating, pulsing] { withAnimation(pulsing, [&] { pulse.set(animating.get()); }); })
        .onChange(*isAnimating, [pulse, pulsing](const bool& speaking) {
            // A toggle, not a set to true: after one spell of speech the flag may already be true,
            // and writing true again would give the animation no change to work on.
            if (speaking) withAnimation(pulsing, [&] { pulse.set(!*pulse); });
        });
}

AnyView AudioButton_Previews::previews() {
    return ZStack({
        ColorView(Color::black()).ignoresSafeArea(),
        HStack({
            AudioButton(Binding<bool>::constant(true), Binding<bool>::constant(true)),
            AudioButton(Binding<bool>::constant(false), Binding<bool>::constant(false)),
        }),
    });
}

}  // namespace ovrix
