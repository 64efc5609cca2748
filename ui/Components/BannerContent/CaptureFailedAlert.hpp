#pragma once


#include "platform/functional/Closure.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/LocalizedStringKey.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The notice that the capture cannot go on: a title, the message of `messageKey` and a Close button,
// which gives the button tick and then runs `close` (the flow's close sequence). It is the only way
// on: the capture has stopped where it failed.
struct CaptureFailedAlert : platform::View<CaptureFailedAlert> {
    platform::Environment<OvrixThemeConfiguration> theme;
    platform::LocalizedStringKey messageKey;
    platform::Closure<void()> close;

    CaptureFailedAlert(platform::LocalizedStringKey messageKey, platform::Closure<void()> close)
        : messageKey(std::move(messageKey)), close(std::move(close)) {}

    platform::AnyView body() const override;
};

// The notice of a capture that could not be saved.
struct CaptureFailedAlert_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
