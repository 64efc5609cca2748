#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The card that opens the leveling step: a title, a picture of how to stand the phone, a message and
// the Level Phone button. The button gives the button tick, then writes false through `isPresented`
// (the presenter's flag); the card never reads the flag and never sets it true.
struct AlertLevelingContent : platform::View<AlertLevelingContent> {
    platform::Environment<OvrixThemeConfiguration> theme;
    platform::Binding<bool> isPresented;

    explicit AlertLevelingContent(platform::Binding<bool> isPresented) : isPresented(std::move(isPresented)) {}

    platform::AnyView body() const override;
};

// The card with a flag that stays true.
struct AlertLevelingContent_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
