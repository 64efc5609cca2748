/*
 * Answers whether design-time preview is on by asking the platform at the moment of each read.
 */
#include "ui/Theme/IsPreviewKey.hpp"

#include "platform/foundation/DesignTimePreview.hpp"

namespace ovrix {

bool PreviewFlag::value() const {
    return platform::DesignTimePreview::isOn();
}

bool isPreview(const platform::EnvironmentValues& environment) {
    return environment.get<IsPreviewKey>().value();
}

}  // namespace ovrix
