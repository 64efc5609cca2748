#pragma once


#include "platform/functional/Closure.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Components/Card/OvrixCardStyle.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The one card look of the flow: the content centred on the theme's background, clipped to the
// card corner radius, with a 2-point border in the outline gradient. An alert card is at least 300
// points wide (never wider than the width offered) and placed by its presenter; a banner spans the
// offered width and rests at the top (under a transparent 70-point band) or the bottom of its
// container. The card carries the transition its presenter inserts and removes it with. It brings
// no colour or font to its content: a text that sets none takes the foreground chosen round the card.
class OvrixCard : public platform::View<OvrixCard> {
public:
    static constexpr double kAlertMinimumWidth = 300;
    static constexpr double kMinimumHeight = 50;
    static constexpr double kBorderWidth = 2;
    static constexpr double kTopBannerBand = 70;

    // Builds the content once, now.
    OvrixCard(OvrixCardStyle style, const platform::Closure<platform::AnyView()>& content);

    platform::AnyView body() const override;

    platform::Environment<OvrixThemeConfiguration> theme;
    platform::AnyView content;
    OvrixCardStyle style;

private:
    platform::AnyView card() const;
};

// One card of each style around a single text.
struct OvrixCard_Previews {
    static platform::AnyView alert();
    static platform::AnyView topBanner();
    static platform::AnyView bottomBanner();
};

}  // namespace ovrix
