#pragma once

#include <optional>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The posing banner: what is wrong with the frame, as one bold, centred message; nothing (only the
// padding) with no verdict at hand or an approved one. A new verdict of the same kind keeps the text
// view and changes its words; a verdict of another kind replaces it.
struct AlertPosingContent : platform::View<AlertPosingContent> {
    platform::Environment<OvrixThemeConfiguration> theme;
    // The verdict shown; none while no verdict is at hand.
    std::optional<DetectionFeedback> result;

    explicit AlertPosingContent(std::optional<DetectionFeedback> result) : result(result) {}

    // The padded column holding the message, without font or alignment.
    platform::AnyView label() const;
    // The label with the theme's title font at bold weight and centred lines, for the text inside.
    platform::AnyView body() const override;
    bool operator==(const AlertPosingContent& other) const { return result == other.result; }
};

// No one in the picture, then not upright.
struct AlertPosingContent_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
