/*
 * Lays out the failure notice from the shared content helpers, with the title and message
 * differing only in key, font and a little padding.
 */
#include "ui/Components/BannerContent/CaptureFailedAlert.hpp"

#include "ui/Components/BannerContent/ContentStyle.hpp"

namespace ovrix {

using namespace platform;
using namespace content_style;

AnyView CaptureFailedAlert::body() const {
    auto text = [&](const LocalizedStringKey& key, const Font& font) {
        return boldCentred(localized(key), font, theme->titleTextColor());
    };
    return column({
        text("CaptureFailed.Title", theme->titleFont()),
        text(messageKey, theme->bodyFont()).padding(Edges::top, 1),
        primaryButton("CaptureFailed.Button", [close = close] {
            // An empty closure is allowed: the button then gives its tick and does nothing more.
            if (close) close();
        }),
    });
}

AnyView CaptureFailedAlert_Previews::previews() {
    return CaptureFailedAlert("CaptureFailed.Processing.Message", [] {});
}

}  // namespace ovrix
