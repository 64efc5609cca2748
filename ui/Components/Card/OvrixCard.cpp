/*
 * Builds the card in two steps. `card` makes the look shared by the styles, from the centred
 * content out to the border, and `body` places it and adds the transition for its style. The
 * content is a finished view by then, because the constructor has already run the closure.
 */
#include "ui/Components/Card/OvrixCard.hpp"

#include "platform/ui/AnyTransition.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui/Components/Card/CardFrame.hpp"

namespace ovrix {

using namespace platform;

// In the initializer `content()` calls the parameter, which hides the member of the same name; the
// closure itself isn't kept.
OvrixCard::OvrixCard(OvrixCardStyle style, const platform::Closure<AnyView()>& content)
    : content(content()), style(style) {}

AnyView OvrixCard::card() const {
    const bool alert = style == OvrixCardStyle::alert;
    std::vector<AnyView> row;
    // The side spacers make a banner take up the offered width with its content centred; an alert
    // has none and stays as wide as its content or minimum asks.
    if (!alert) row.push_back(Spacer());
    row.push_back(VStack(HorizontalAlignment::center, 0.0, {Spacer(), content, Spacer()}));
    if (!alert) row.push_back(Spacer());

    const double radius = theme->cardCornerRadius();
    // The height is fixed to what the content needs, so the vertical spacers don't stretch the
    // card down its container, and the frame raises a short card to 50 points. `CardFrame` caps
    // the alert's minimum: offered 280 points, it asks for 280 and not 300.
    AnyView framed =
        AnyView(CardFrame(HStack(VerticalAlignment::center, std::move(row)).fixedSize(false, true),
                          FlexFrame{.minWidth = alert ? std::optional<double>(kAlertMinimumWidth) : std::nullopt,
                                    .minHeight = kMinimumHeight}));
    // The order matters: the background must be in place before the corners are clipped, and the
    // padding comes last so that the top banner's band stays outside both background and border.
    return framed.background(ColorView(theme->backgroundColor()))
        .cornerRadius(radius)
        // After the clip, so the stroke is whole: half of it lies outside the background.
        .overlay(RoundedRectangle(radius).stroke(theme->outlineGradient(), kBorderWidth))
        .padding(Edges::top, style == OvrixCardStyle::bannerTop ? kTopBannerBand : 0);
}

AnyView OvrixCard::body() const {
    switch (style) {
        case OvrixCardStyle::alert:
            return card().transition(
                AnyTransition::asymmetric(AnyTransition::scale(0.8).combined(AnyTransition::opacity()),
                                          AnyTransition::opacity().combined(AnyTransition::scale(0.8))));
        // The spacer takes the leftover height, pushing the card to the top here and to the bottom
        // in the next case.
        case OvrixCardStyle::bannerTop:
            return VStack({card(), Spacer()}).padding().transition(AnyTransition::move(Edge::top));
        case OvrixCardStyle::bannerBottom:
            // A bottom banner comes up from the bottom edge it rests on and leaves the same way.
            return VStack({Spacer(), card()}).padding().transition(AnyTransition::move(Edge::bottom));
    }
    // Reached by a style that matches none of the cases: the plain card, with no placement or
    // transition.
    return card();
}

AnyView OvrixCard_Previews::alert() {
    return OvrixCard(OvrixCardStyle::alert, [] { return AnyView(Text("This is an alert")); });
}

AnyView OvrixCard_Previews::topBanner() {
    return OvrixCard(OvrixCardStyle::bannerTop, [] { return AnyView(Text("This is a top banner")); });
}

AnyView OvrixCard_Previews::bottomBanner() {
    return OvrixCard(OvrixCardStyle::bannerBottom, [] { return AnyView(Text("This is a bottom banner")); });
}

}  // namespace ovrix
