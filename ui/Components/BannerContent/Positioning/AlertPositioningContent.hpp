#pragma once

#include <optional>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The positioning banner: how the person's framing stands, as an icon above a bold, centred message.
// An arrow says which way to move, a camera which way to move the phone, a checkmark that the framing
// is accepted, an error mark anything else; with no verdict at hand it shows nothing. Each kind of
// verdict, and each framing failure, is a view of its own, so a new one brings in a fresh icon with its
// own appearance; the stance failures share one error mark, and a new failure keeps the message view.
struct AlertPositioningContent : platform::View<AlertPositioningContent> {
    platform::Environment<OvrixThemeConfiguration> theme;
    // The verdict shown; none while no verdict is at hand.
    std::optional<DetectionFeedback> result;

    explicit AlertPositioningContent(std::optional<DetectionFeedback> result) : result(result) {}

    platform::AnyView body() const override;
    // The same verdict builds the same view: the page rebuilds the banner with every camera frame.
    bool operator==(const AlertPositioningContent& other) const { return result == other.result; }
};

// Accepted, no one in the picture and too close stacked, then the phone too high beside too low.
struct AlertPositioningContent_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
