/*
 * Builds a themed icon whose scale depends on a state flag, and sets that flag on appearance so
 * that the change itself drives the pulse.
 */
#include "ui/Components/Other/AnimatedIconView.hpp"

#include "platform/ui/Stacks.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui/Components/Icons/HintIcon.hpp"
#include "ui/Theme/ImageTokens.hpp"

namespace ovrix {

using namespace platform;

AnyView AnimatedIconView::body() const {
    AnyView glyph = icon.foregroundColor(theme->primaryIconColor()).scaleEffect(*animate ? 2.0 : 1.8);
    // The flag starts false, so the icon first stands at 1.8; setting it inside withAnimation
    // makes the repeating ease run towards 2.0.
    return HintIcon::onCircle(theme->primaryColor(), glyph).onAppear([animate = animate, animation = animation] {
        withAnimation(animation, [&] { animate.set(true); });
    });
}

AnyView AnimatedIconView_Previews::previews() { return HStack({AnimatedIconView(ImageTokens::rotate())}); }

}  // namespace ovrix
