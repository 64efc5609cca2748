#pragma once


#include "platform/functional/Closure.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// What the capture-complete sheet holds: a bold title and a message at the top, centred, in the
// theme's fonts and colours, and a Continue button at the bottom that runs `action` on every tap.
struct CaptureCompleteView : platform::View<CaptureCompleteView> {
    // The height the sheet is presented at.
    static constexpr double height = 400;

    explicit CaptureCompleteView(platform::Closure<void()> action) : action(std::move(action)) {}

    platform::AnyView body() const override;

    platform::Environment<OvrixThemeConfiguration> theme;
    platform::Closure<void()> action;
};

// The content in a bottom sheet that stays up.
struct CaptureCompleteView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
