#pragma once

#include <optional>
#include <type_traits>

#include "platform/functional/Closure.hpp"
#include "platform/ui/Animation.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Components/Card/ItemPresentation.hpp"
#include "ui/Components/Card/OvrixCardStyle.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// Shows content in the card look, centred over a backdrop of the theme's overlay colour that covers
// the whole screen, while the caller's flag is true. The presenter never sets the flag true; it sets
// it false only when the backdrop is tapped and tap-to-dismiss is on, and then calls `onDismiss`.
// The backdrop takes every tap while shown; hidden, the presenter draws nothing and takes no tap.
class OvrixCardAlert : public platform::View<OvrixCardAlert> {
public:
    // Tap-to-dismiss on (this initializer's default).
    OvrixCardAlert(platform::Binding<bool> isPresented, OvrixCardStyle style,
                   const platform::Closure<platform::AnyView()>& content, platform::Closure<void()> onDismiss);
    OvrixCardAlert(platform::Binding<bool> isPresented, OvrixCardStyle style, bool enableTapToDismiss,
                   const platform::Closure<platform::AnyView()>& content, platform::Closure<void()> onDismiss);

    platform::AnyView body() const override;

    platform::Environment<OvrixThemeConfiguration> theme;
    platform::Binding<bool> isPresented;
    platform::AnyView content;
    OvrixCardStyle style;
    bool enableTapToDismiss;
    platform::Animation animation = platform::Animation::easeInOut(0.3);
    platform::Closure<void()> onDismiss;

private:
    platform::AnyView fullScreenLightGrayOverlay() const;

    platform::State<bool> showCard{false};
};

// `view` with an alert card over it while `isPresented` is true (tap-to-dismiss off by default).
// The content closure runs at every evaluation of the caller, shown or not.
platform::AnyView cardAlert(const platform::AnyView& view, platform::Binding<bool> isPresented,
                            const platform::Closure<platform::AnyView()>& content, platform::Closure<void()> onDismiss);
platform::AnyView cardAlert(const platform::AnyView& view, platform::Binding<bool> isPresented,
                            bool enableTapToDismiss, const platform::Closure<platform::AnyView()>& content,
                            platform::Closure<void()> onDismiss);

// The same while `item` holds a value, showing the content for that item; a permitted backdrop tap
// sets the item to nil. The content takes input as in the flag form.
template <class Item>
platform::AnyView cardAlert(const platform::AnyView& view, platform::Binding<std::optional<Item>> item,
                            bool enableTapToDismiss, platform::Closure<void()> onDismiss,
                            std::type_identity_t<platform::Closure<platform::AnyView(const Item&)>> content) {
    return cardAlert(view, item_presentation::isPresented(item), enableTapToDismiss,
                     item_presentation::content<Item>(item, std::move(content)), std::move(onDismiss));
}
template <class Item>
platform::AnyView cardAlert(const platform::AnyView& view, platform::Binding<std::optional<Item>> item,
                            platform::Closure<void()> onDismiss,
                            std::type_identity_t<platform::Closure<platform::AnyView(const Item&)>> content) {
    return cardAlert<Item>(view, std::move(item), false, std::move(onDismiss), std::move(content));
}

// A button that toggles an alert card, which it shows at first.
class OvrixCardAlertDemo : public platform::View<OvrixCardAlertDemo> {
public:
    explicit OvrixCardAlertDemo(bool showCard = true) : showCard(showCard) {}
    platform::AnyView body() const override;

private:
    platform::State<bool> showCard;
};

struct OvrixCardAlertDemo_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
