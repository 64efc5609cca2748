#pragma once

#include <type_traits>
#include <utility>

#include "platform/ui/EnvironmentValues.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

// The theme in the environment. Its key is the type OvrixThemeConfiguration itself, whose
// `defaultValue()` is what a view reads where no theme was put into its environment:
//   platform::Environment<OvrixThemeConfiguration> theme;  ...  theme->primaryColor()
namespace ovrix {

// The theme the nearest writer above put into `environment`, else OvrixThemeConfiguration::defaultValue().
inline OvrixThemeConfiguration ovrixThemeConfiguration(const platform::EnvironmentValues& environment) {
    return environment.get<OvrixThemeConfiguration>();
}
// Stores `theme` for what is built with `environment` (a hosted page's environment, say).
inline void setOvrixThemeConfiguration(platform::EnvironmentValues& environment, OvrixThemeConfiguration theme) {
    environment.set<OvrixThemeConfiguration>(std::move(theme));
}

// `view` with `theme` put into its environment: a plain environment write, which leaves
// `OvrixThemeConfiguration::current()` and `defaultValue()` alone.
inline platform::AnyView applyTheme(const platform::AnyView& view, OvrixThemeConfiguration theme) {
    return view.environment<OvrixThemeConfiguration>(std::move(theme));
}

// `view` whose subtree sees the theme it would otherwise see with one field set through its setter
// (`ovrix::theme(view, &OvrixThemeConfiguration::setCardCornerRadius, 20.0)`; qualified inside a
// themed view, whose `theme` member hides it). As the setter makes its theme `current()`, every
// application of the change to the subtree does so too.
template <class T, class V>
platform::AnyView theme(const platform::AnyView& view, void (OvrixThemeConfiguration::*setter)(T), V&& value) {
    return view.transformEnvironment<OvrixThemeConfiguration>(
        [setter, value = std::decay_t<T>(std::forward<V>(value))](OvrixThemeConfiguration& theme) {
            (theme.*setter)(value);
        });
}

}  // namespace ovrix
