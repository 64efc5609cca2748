/*
 * Builds the opening card of the positioning step by handing a title key, the theme's title font
 * and a square illustration to stepCard.
 */
#include "ui/Components/BannerContent/Positioning/AlertPositioningPrepareContent.hpp"

#include "ui/Components/BannerContent/ContentStyle.hpp"
#include "ui/Theme/ImageTokens.hpp"

namespace ovrix {

using namespace platform;
using namespace content_style;

AnyView AlertPositioningPrepareContent::body() const {
    return stepCard("Positioning.Step.Title", theme->titleFont(), illustration(ImageTokens::bodyScanLarge(), 290, 290));
}

AnyView AlertPositioningPrepareContent_Previews::previews() { return AlertPositioningPrepareContent(); }

}  // namespace ovrix
