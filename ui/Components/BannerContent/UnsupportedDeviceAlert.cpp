/*
 * Stacks a title, a message and a button in the theme's title colour and fonts, and lowers the
 * presenter's flag when the button is pressed.
 */
#include "ui/Components/BannerContent/UnsupportedDeviceAlert.hpp"

#include "ui/Components/BannerContent/ContentStyle.hpp"

namespace ovrix {

using namespace platform;
using namespace content_style;

AnyView UnsupportedDeviceAlert::body() const {
    auto text = [&](const LocalizedStringKey& key, const Font& font) {
        return boldCentred(localized(key), font, theme->titleTextColor());
    };
    // The button's closure holds its own copy of the binding, so it does not depend on this view
    // value still existing when pressed.
    return column({
        text("UnsupportedDevice.Title", theme->titleFont()),
        text("UnsupportedDevice.Message", theme->bodyFont()).padding(Edges::top, 1),
        primaryButton("UnsupportedDevice.Button", [isPresented = isPresented] { isPresented.set(false); }),
    });
}

AnyView UnsupportedDeviceAlert_Previews::previews() { return UnsupportedDeviceAlert(Binding<bool>::constant(true)); }

}  // namespace ovrix
