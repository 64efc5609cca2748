#pragma once

#include <memory>

#include "platform/ui/ViewRepresentable.hpp"
#include "platform/ui/VisualEffectView.hpp"

namespace ovrix {

// The platform's live blur in a view tree: what lies beneath is blurred and tinted in `style`, over
// whatever frame the container gives it. The system material follows the light or dark appearance
// where it stands; the dark material stays dark.
class BlurView : public platform::ViewRepresentable<BlurView, platform::VisualEffectView> {
public:
    explicit BlurView(platform::BlurStyle style = platform::BlurStyle::systemMaterial) : style(style) {}

    std::shared_ptr<platform::VisualEffectView> makeView(Context& context) const;
    // Sets a new effect of `style` at every update: the view made first takes a changed style.
    void updateView(platform::VisualEffectView& view, Context& context) const;

    platform::BlurStyle style;

private:
    platform::BlurEffect effectIn(const Context& context) const;
};

// A blur in the default style filling the screen, with a text over it.
class BlurViewDemo : public platform::View<BlurViewDemo> {
public:
    platform::AnyView body() const override;
};

struct BlurViewDemo_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
