#pragma once

#include "platform/ui/Animation.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix {

// The spoken-guidance toggle: a speaker (guidance on) or a muted speaker (off) on a rounded square,
// with a halo of the same shape behind it that pulses once speech has started. A tap gives the
// button tick, then flips `isEnabled`. `isAnimating` (speech is running) is only read.
//
// The pulse: on appearing, `isAtMaxScale` takes `isAnimating` under `animation`; each change of
// `isAnimating` to true toggles it under `animation`; a change to false does nothing. Once started,
// the repeating animation runs for as long as the view lives.
struct AudioButton : platform::View<AudioButton> {
    platform::Environment<OvrixThemeConfiguration> theme;
    platform::Binding<bool> isEnabled;
    platform::Binding<bool> isAnimating;
    platform::State<bool> isAtMaxScale{false};
    platform::Animation animation = platform::Animation::easeOut(1).repeatForever(true);

    AudioButton(platform::Binding<bool> isEnabled, platform::Binding<bool> isAnimating)
        : isEnabled(std::move(isEnabled)), isAnimating(std::move(isAnimating)) {}
    platform::AnyView body() const override;
};

// Over black, in a row: a button with guidance on and speaking, and one with both off.
struct AudioButton_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
