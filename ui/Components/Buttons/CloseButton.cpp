/*
 * Draws a cross on a translucent rounded square and hands a tap to the caller's closure; the view
 * holds no state, so whatever closing means is up to that closure.
 */
#include "ui/Components/Buttons/CloseButton.hpp"

#include "platform/ui/Button.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/Other/HapticFeedback.hpp"
#include "ui/Theme/ImageTokens.hpp"

namespace ovrix {

using namespace platform;

AnyView CloseButton::body() const {
    // The tap handler takes its own copy of `action`, so it doesn't rely on this view value
    // outliving `body`.
    return Button(
               [action = action] {
                   HapticFeedback::button();
                   action();
               },
               ZStack({
                   RoundedRectangle(theme->smallButtonCornerRadius())
                       .fill(theme->backgroundColor().opacity(0.8))
                       .frame(45, 45),
                   ImageTokens::close().foregroundColor(theme->primaryIconColor()).frame(18, 18),
               }))
        .padding(1);
}

AnyView CloseButton_Previews::previews() {
    return ZStack({ColorView(Color::black()).ignoresSafeArea(), CloseButton([] {})});
}

}  // namespace ovrix
