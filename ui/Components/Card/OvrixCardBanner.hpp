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
#include "ui/Components/Card/Position.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// Shows content as a banner card at the top (or bottom) of the screen while the caller's flag is
// true, sliding in and out; no backdrop, so only the card covers what lies beneath. With
// tap-to-dismiss a tap on the card sets the flag false and then calls `onDismiss`.
class OvrixCardBanner : public platform::View<OvrixCardBanner> {
public:
    // Tap-to-dismiss on (this initializer's default; the modifiers' default is off).
    OvrixCardBanner(platform::Binding<bool> isPresented, Position position,
                    const platform::Closure<platform::AnyView()>& content, platform::Closure<void()> onDismiss);
    OvrixCardBanner(platform::Binding<bool> isPresented, Position position, bool enableTapToDismiss,
                    const platform::Closure<platform::AnyView()>& content, platform::Closure<void()> onDismiss);

    platform::AnyView body() const override;

    platform::Environment<OvrixThemeConfiguration> theme;
    platform::Binding<bool> isPresented;
    platform::AnyView content;
    Position position;
    bool enableTapToDismiss;
    platform::Animation animation = platform::Animation::easeInOut(0.3);
    platform::Closure<void()> onDismiss;

private:
    platform::State<bool> showCard{false};
};

// `view` with a banner over it while `isPresented` is true (tap-to-dismiss off by default). The
// content closure runs at every evaluation of the caller, shown or not.
platform::AnyView cardBanner(const platform::AnyView& view, platform::Binding<bool> isPresented, Position position,
                             bool enableTapToDismiss, const platform::Closure<platform::AnyView()>& content,
                             platform::Closure<void()> onDismiss);
// At the top, tap-to-dismiss off.
platform::AnyView cardBanner(const platform::AnyView& view, platform::Binding<bool> isPresented,
                             const platform::Closure<platform::AnyView()>& content, platform::Closure<void()> onDismiss);

// The same while `item` holds a value, showing the content for that item; a tap dismissal (when
// permitted) sets the item to nil, then calls `onDismiss`. The content takes input as in the flag form.
template <class Item>
platform::AnyView cardBanner(const platform::AnyView& view, platform::Binding<std::optional<Item>> item,
                             Position position, bool enableTapToDismiss, platform::Closure<void()> onDismiss,
                             std::type_identity_t<platform::Closure<platform::AnyView(const Item&)>> content) {
    return cardBanner(view, item_presentation::isPresented(item), position, enableTapToDismiss,
                     item_presentation::content<Item>(item, std::move(content)), std::move(onDismiss));
}

// A button that toggles a top banner, which it shows at first.
class OvrixCardBannerDemo : public platform::View<OvrixCardBannerDemo> {
public:
    explicit OvrixCardBannerDemo(bool showCard = true) : showCard(showCard) {}
    platform::AnyView body() const override;

private:
    platform::State<bool> showCard;
};

struct OvrixCardBannerDemo_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
