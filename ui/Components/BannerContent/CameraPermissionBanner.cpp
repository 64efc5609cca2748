/*
 * Builds the camera refusal notice as a column of the error mark, the description and one or two
 * buttons, using the shared content helpers for text, layout and the button tick.
 */
#include "ui/Components/BannerContent/CameraPermissionBanner.hpp"

#include <cstdio>
#include <memory>

#include "platform/foundation/URL.hpp"
#include "platform/ui/Window.hpp"
#include "ui/Components/BannerContent/ContentStyle.hpp"
#include "ui/Components/Icons/AnimatedErrorView.hpp"
#include "ui/Styles/SecondaryActionButtonStyle.hpp"

namespace ovrix {

using namespace platform;
using namespace content_style;

AnyView CameraPermissionBanner::body() const {
    std::vector<AnyView> children{
        AnimatedErrorView(),
        boldCentred(localized("Permissions.Camera.Denied.Description"), theme->titleFont()),
        primaryButton("Permissions.Camera.Button.OpenSettings",
                      [open = *openURL] {
                          // Parsing gives an optional, so an address that is not a URL is logged
                          // and the notice stays as it is.
                          if (auto url = URL::fromString(Application::openSettingsURLString)) {
                              open(*url);
                          } else {
                              std::fprintf(stderr, "The settings address is not a URL: %s\n",
                                           Application::openSettingsURLString);
                          }
                      }),
    };
    // An empty closeFlow adds no button at all, since actionButton() calls its action without
    // checking it. The default constructor therefore gives a notice with Open Settings alone.
    if (closeFlow) {
        children.push_back(actionButton("Permissions.Camera.Button.Close",
                                        std::make_shared<SecondaryActionButtonStyle>(), closeFlow));
    }
    return column(std::move(children));
}

AnyView CameraPermissionBanner_Previews::previews() { return CameraPermissionBanner([] {}); }

}  // namespace ovrix
