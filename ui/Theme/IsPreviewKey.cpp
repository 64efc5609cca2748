#include "ui/Theme/IsPreviewKey.hpp"

#include "platform/foundation/ProcessInfo.hpp"

namespace ovrix {

bool PreviewFlag::value() const {
    return platform::ProcessInfo::environmentValue("XCODE_RUNNING_FOR_PREVIEWS") == "1";
}

bool isPreview(const platform::EnvironmentValues& environment) {
    return environment.get<IsPreviewKey>().value();
}

}  // namespace ovrix
