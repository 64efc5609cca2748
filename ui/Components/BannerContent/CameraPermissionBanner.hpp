#pragma once


#include "platform/functional/Closure.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/OpenURLAction.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The notice that the app may not use the camera: the error mark, a bold description and the Open
// Settings button, which gives the button tick and asks the environment's open-URL action for the
// app's page in the system settings (on a desktop nothing opens it: the platform logs the request as
// not handled). The notice never closes itself and never looks at whether the page opened.
//
// With the camera refused the flow cannot go on, so a notice given `closeFlow` also offers a Close
// button (the tick, then `closeFlow`): the root view passes its close sequence.
struct CameraPermissionBanner : platform::View<CameraPermissionBanner> {
    platform::Environment<OvrixThemeConfiguration> theme;
    platform::Environment<platform::OpenURLKey> openURL;
    platform::Closure<void()> closeFlow;

    CameraPermissionBanner() = default;
    explicit CameraPermissionBanner(platform::Closure<void()> closeFlow) : closeFlow(std::move(closeFlow)) {}

    platform::AnyView body() const override;
};

// The notice as the flow shows it, with its Close button.
struct CameraPermissionBanner_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
