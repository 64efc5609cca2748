#pragma once

#include <optional>
#include <type_traits>

#include "platform/functional/Closure.hpp"
#include "platform/ui/Animation.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/DragGesture.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/GestureState.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Components/Card/ItemPresentation.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// A themed panel standing on the bottom edge over a tinted backdrop while the caller's flag is true,
// waiting just below the edge while it is false. The user dismisses it with a tap on the backdrop, a
// downward flick faster than 1400 points a second, or a drag released more than a fifth of `height`
// down; each writes false into the flag, then calls `onDismiss`. The panel follows the finger while
// dragged and goes back to its place when a drag ends (or is cancelled) without dismissing.
//
// A flick's speed is taken between two updates of one drag, on the gesture's monotonic times: the
// reference update is forgotten when a drag begins and when it ends, and an update closer than
// kMinimumSpeedInterval to the reference is not measured against it (its speed would be noise).
// `height` only sets the release threshold: the panel is as tall as its content, to which it brings
// no colour (as a card brings none).
class BottomSheet : public platform::View<BottomSheet> {
public:
    static constexpr double kDismissSpeed = 1400;
    static constexpr double kDismissFraction = 0.2;
    static constexpr double kMinimumSpeedInterval = 0.005;
    static constexpr double kBorderWidth = 2;
    static constexpr double kHiddenGap = 5;
    static constexpr double kDefaultTopBarHeight = 20;

    BottomSheet(platform::Binding<bool> isPresented, double height, double topBarHeight, bool showTopIndicator,
                platform::Animation animation, platform::Closure<void()> onDismiss,
                const platform::Closure<platform::AnyView()>& content);
    // Eases in and out over 0.3 s.
    BottomSheet(platform::Binding<bool> isPresented, double height, double topBarHeight, bool showTopIndicator,
                platform::Closure<void()> onDismiss, const platform::Closure<platform::AnyView()>& content);

    platform::AnyView body() const override;

    platform::Environment<OvrixThemeConfiguration> theme;
    platform::Binding<bool> isPresented;
    double height;
    double topBarHeight;  // kept, drawn nowhere
    platform::AnyView content;
    bool showTopIndicator;  // kept, drawn nowhere
    platform::Animation animation;
    platform::Closure<void()> onDismiss;

private:
    double dragToDismissThreshold() const { return height * kDismissFraction; }
    platform::AnyView fullScreenLightGrayOverlay() const;
    platform::AnyView panel(const platform::GeometryProxy& geometry) const;
    platform::AnyView border(const platform::GeometryProxy& geometry) const;
    double calculateOffset(const platform::GeometryProxy& geometry) const;
    static double sheetHeight(const platform::GeometryProxy& geometry) { return geometry.size.height; }
    platform::DragGesture drag() const;
    void dismiss() const;

    platform::State<double> draggedOffset{0};
    platform::State<std::optional<platform::DragGesture::Value>> previousDragValue{std::nullopt};
    platform::GestureState<bool> isDragging{false};
};

// `view` under a bottom sheet (topBarHeight 20 and the top indicator unless given; ease-in-out 0.3 s).
// The content closure runs at every evaluation of the caller, shown or not.
platform::AnyView bottomSheet(const platform::AnyView& view, platform::Binding<bool> isPresented, double height,
                              double topBarHeight, bool showTopIndicator, platform::Closure<void()> onDismiss,
                              const platform::Closure<platform::AnyView()>& content);
platform::AnyView bottomSheet(const platform::AnyView& view, platform::Binding<bool> isPresented, double height,
                              platform::Closure<void()> onDismiss, const platform::Closure<platform::AnyView()>& content);

// The same while `item` holds a value, showing the content for that item; a user dismissal sets the
// item to nil, then calls `onDismiss`. The content takes input as in the flag form.
template <class Item>
platform::AnyView bottomSheet(const platform::AnyView& view, platform::Binding<std::optional<Item>> item,
                              double height, double topBarHeight, bool showTopIndicator,
                              platform::Closure<void()> onDismiss,
                              std::type_identity_t<platform::Closure<platform::AnyView(const Item&)>> content) {
    return bottomSheet(view, item_presentation::isPresented(item), height, topBarHeight, showTopIndicator,
                       std::move(onDismiss), item_presentation::content<Item>(item, std::move(content)));
}
template <class Item>
platform::AnyView bottomSheet(const platform::AnyView& view, platform::Binding<std::optional<Item>> item,
                              double height, platform::Closure<void()> onDismiss,
                              std::type_identity_t<platform::Closure<platform::AnyView(const Item&)>> content) {
    return bottomSheet<Item>(view, std::move(item), height, BottomSheet::kDefaultTopBarHeight, true, std::move(onDismiss),
                             std::move(content));
}

// A button that toggles a sheet, which it shows at first.
class BottomSheetDemo : public platform::View<BottomSheetDemo> {
public:
    explicit BottomSheetDemo(bool showSheet = true) : showSheet(showSheet) {}
    platform::AnyView body() const override;

private:
    platform::State<bool> showSheet;
};

struct BottomSheetDemo_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
