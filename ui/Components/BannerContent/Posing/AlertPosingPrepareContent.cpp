/*
 * Builds the opening card of the posing step by handing a title key, the theme's title font and a
 * sized illustration to stepCard.
 */
#include "ui/Components/BannerContent/Posing/AlertPosingPrepareContent.hpp"

#include "ui/Components/BannerContent/ContentStyle.hpp"
#include "ui/Theme/ImageTokens.hpp"

namespace ovrix {

using namespace platform;
using namespace content_style;

AnyView AlertPosingPrepareContent::body() const {
    return stepCard("Posing.Step.Title", theme->titleFont(), illustration(ImageTokens::body(), 180, 370));
}

AnyView AlertPosingPrepareContent_Previews::previews() { return AlertPosingPrepareContent(); }

}  // namespace ovrix
