/*
 * Wraps the platform's blur view for the view tree; making and updating both take their effect
 * from effectIn, so they follow one rule.
 */
#include "ui/Components/Blurs/BlurView.hpp"

#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"

namespace ovrix {

using namespace platform;

BlurEffect BlurView::effectIn(const Context& context) const {
    // Only the system material is swapped. The scheme is read from the context at each call, so a
    // change of appearance shows with the next update.
    if (style == BlurStyle::systemMaterial && context.environment.colorScheme() == ColorScheme::dark) {
        return BlurEffect{BlurStyle::systemMaterialDark};
    }
    return BlurEffect{style};
}

std::shared_ptr<VisualEffectView> BlurView::makeView(Context& context) const {
    return std::make_shared<VisualEffectView>(effectIn(context));
}

void BlurView::updateView(VisualEffectView& view, Context& context) const { view.effect = effectIn(context); }

AnyView BlurViewDemo::body() const {
    return ZStack({BlurView().edgesIgnoringSafeArea(Edges::all), Text("Hello, World!")});
}

AnyView BlurViewDemo_Previews::previews() { return BlurViewDemo(); }

}  // namespace ovrix
