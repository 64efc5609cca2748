/*
 * Lets modifiers be chained on any view type. The methods are const and return a new AnyView, so
 * view.padding(8).opacity(0.5) leaves view as it was and gives an opacity layer around a padding
 * around it; swapping the calls swaps the nesting. The short forms that come first fill in missing
 * arguments and call a fuller overload, which erases the view and passes it on. Where an
 * argument's type is known only at the call, the template wraps it in a handler, hash or watched
 * value that the compiled functions can take without knowing the type.
 */
#pragma once
// The modifier methods of every view (ViewModifiers, declared in AnyView.hpp): each forwards, on the
// view erased, to a function of Modifiers.cpp that makes the modifier view. The templates among them
// make their handlers and environment writers here, so they include those private classes.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Export.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/Animation.hpp"
#include "platform/ui/AnyView.hpp"
#include "platform/ui/EnvironmentValues.hpp"
#include "platform/ui/FlexFrame.hpp"
#include "platform/ui/Gesture.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/detail/ChangeHandler.hpp"
#include "platform/ui/detail/EnvironmentTransform.hpp"
#include "platform/ui/detail/EnvironmentWriter.hpp"
#include "platform/ui/detail/ReceiveHandler.hpp"
#include "platform/ui/detail/WatchedValue.hpp"

namespace platform {

// The modifiers of every view type forward to these, on the view erased: each modifier view is made
// in one place (Modifiers.cpp), not written out again for every view type and every file of views.
namespace ui_detail::modify {
// These are called from templates instantiated wherever a view type is used. A parameter list has
// to change here and in Modifiers.cpp together: otherwise the definition becomes a separate
// overload and callers fail to link.
OVRIX_API AnyView frame(AnyView content, std::optional<double> width, std::optional<double> height, Alignment alignment);
OVRIX_API AnyView frame(AnyView content, const FlexFrame& flex);
OVRIX_API AnyView padding(AnyView content, EdgeInsets insets);
OVRIX_API AnyView padding(AnyView content, Edges edges, double length);
OVRIX_API AnyView fixedSize(AnyView content, bool horizontal, bool vertical);
OVRIX_API AnyView aspectRatio(AnyView content, std::optional<double> ratio, ContentMode mode);
OVRIX_API AnyView position(AnyView content, double x, double y);
OVRIX_API AnyView ignoresSafeArea(AnyView content, Edges edges);
OVRIX_API AnyView offset(AnyView content, double x, double y);
OVRIX_API AnyView transform(AnyView content, Angle angle, double x, double y, UnitPoint anchor);
OVRIX_API AnyView rotation3DEffect(AnyView content, Angle angle, Vector3 axis, UnitPoint anchor, double anchorZ, double perspective);
OVRIX_API AnyView opacity(AnyView content, double value);
OVRIX_API AnyView decoration(AnyView content, const AnyView& view, Alignment alignment, bool behind);
OVRIX_API AnyView clipShape(AnyView content, const AnyShape& shape);
OVRIX_API AnyView clipped(AnyView content);
OVRIX_API AnyView cornerRadius(AnyView content, double radius);
OVRIX_API AnyView mask(AnyView content, const AnyView& view);
OVRIX_API AnyView compositingGroup(AnyView content);
OVRIX_API AnyView blendMode(AnyView content, BlendMode mode);
OVRIX_API AnyView shadow(AnyView content, Color color, double radius, double x, double y);
OVRIX_API AnyView foregroundColor(AnyView content, std::optional<Color> color);
OVRIX_API AnyView font(AnyView content, const Font& font);
OVRIX_API AnyView multilineTextAlignment(AnyView content, TextAlignment alignment);
OVRIX_API AnyView textCase(AnyView content, std::optional<TextCase> textCase);
OVRIX_API AnyView lineLimit(AnyView content, std::optional<int> lines);
OVRIX_API AnyView disabled(AnyView content, bool isDisabled);
OVRIX_API AnyView allowsHitTesting(AnyView content, bool enabled);
OVRIX_API AnyView buttonStyle(AnyView content, std::shared_ptr<const ButtonStyle> style);
// The caller works out both hash and label, since the type of the original id is no longer known
// here.
OVRIX_API AnyView id(AnyView content, std::size_t hash, std::string label);
OVRIX_API AnyView onAppear(AnyView content, Closure<void()> action);
OVRIX_API AnyView onDisappear(AnyView content, Closure<void()> action);
OVRIX_API AnyView onChange(AnyView content, std::unique_ptr<const ChangeHandler> handler);
OVRIX_API AnyView onReceive(AnyView content, std::unique_ptr<const ReceiveHandler> handler);
OVRIX_API AnyView onTapGesture(AnyView content, int count, Closure<void()> action);
OVRIX_API AnyView contentShape(AnyView content, const AnyShape& shape);
OVRIX_API AnyView gesture(AnyView content, const AnyGesture& gesture, GestureMask including);
OVRIX_API AnyView accessibilityIdentifier(AnyView content, std::string identifier);
OVRIX_API AnyView accessibilityLabel(AnyView content, Text label);
OVRIX_API AnyView animation(AnyView content, std::optional<Animation> animation,
                  std::shared_ptr<const WatchedValue> watched);
OVRIX_API AnyView transition(AnyView content, const AnyTransition& transition);
}  // namespace ui_detail::modify

template <class Self>
AnyView ViewModifiers<Self>::frame(double width, double height) const {
    // The explicit optionals select the overload with optional dimensions. Passing the plain
    // doubles would choose this same method again and recurse without end. The alignment comes
    // from that overload's default argument. A call such as frame(100, 50) lands here, because
    // converting int to double ranks above building an optional.
    return frame(std::optional(width), std::optional(height));
}
template <class Self>
AnyView ViewModifiers<Self>::scaledToFit() const {
    // With no ratio given, only the mode differs between this and scaledToFill.
    return aspectRatio(std::nullopt, ContentMode::aspectFit);
}
template <class Self>
AnyView ViewModifiers<Self>::scaledToFill() const {
    return aspectRatio(std::nullopt, ContentMode::aspectFill);
}
template <class Self>
AnyView ViewModifiers<Self>::edgesIgnoringSafeArea(Edges edges) const {
    // A second name for ignoresSafeArea, with no behaviour of its own, so changes belong in that
    // method.
    return ignoresSafeArea(edges);
}
template <class Self>
template <class Style>
    requires std::derived_from<Style, ButtonStyle>
AnyView ViewModifiers<Self>::buttonStyle(Style style) const {
    // The style is stored as its concrete type before being seen as a ButtonStyle, so nothing of
    // the derived object is sliced off. The constraint keeps shared pointers out of this template,
    // so the inner call reaches the shared_ptr overload rather than this one.
    return buttonStyle(std::shared_ptr<const ButtonStyle>(std::make_shared<Style>(std::move(style))));
}
template <class Self>
AnyView ViewModifiers<Self>::onTapGesture(Closure<void()> action) const {
    // A tap without a count is a single tap; the action is moved along to the overload that takes
    // the count first.
    return onTapGesture(1, std::move(action));
}

template <class Self>
AnyView ViewModifiers<Self>::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const {
    // The first overload here to do the real forwarding. erased() gives the content as an AnyView,
    // so the function called is the same one for every Self and only this thin wrapper is
    // instantiated per view type.
    return ui_detail::modify::frame(erased(), width, height, alignment);
}
template <class Self>
AnyView ViewModifiers<Self>::frame(const FlexFrame& flex) const {
    return ui_detail::modify::frame(erased(), flex);
}
template <class Self>
AnyView ViewModifiers<Self>::padding(double length) const {
    // Turns one length into equal insets on all four sides, and so uses the insets function rather
    // than the one that picks edges.
    return ui_detail::modify::padding(erased(), EdgeInsets::all(length));
}
template <class Self>
AnyView ViewModifiers<Self>::padding(Edges edges, double length) const {
    return ui_detail::modify::padding(erased(), edges, length);
}
template <class Self>
AnyView ViewModifiers<Self>::padding(EdgeInsets insets) const {
    return ui_detail::modify::padding(erased(), insets);
}
template <class Self>
AnyView ViewModifiers<Self>::fixedSize(bool horizontal, bool vertical) const {
    return ui_detail::modify::fixedSize(erased(), horizontal, vertical);
}
template <class Self>
AnyView ViewModifiers<Self>::aspectRatio(std::optional<double> ratio, ContentMode mode) const {
    return ui_detail::modify::aspectRatio(erased(), ratio, mode);
}
template <class Self>
AnyView ViewModifiers<Self>::position(double x, double y) const {
    return ui_detail::modify::position(erased(), x, y);
}
template <class Self>
AnyView ViewModifiers<Self>::ignoresSafeArea(Edges edges) const {
    return ui_detail::modify::ignoresSafeArea(erased(), edges);
}
template <class Self>
AnyView ViewModifiers<Self>::offset(double x, double y) const {
    return ui_detail::modify::offset(erased(), x, y);
}
template <class Self>
AnyView ViewModifiers<Self>::rotationEffect(Angle angle, UnitPoint anchor) const {
    // A rotation is a transform with both scales at 1. Passing 0 instead would collapse the view
    // to nothing.
    return ui_detail::modify::transform(erased(), angle, 1, 1, anchor);
}
template <class Self>
AnyView ViewModifiers<Self>::scaleEffect(double scale, UnitPoint anchor) const {
    // Uses one factor for both axes with a zero angle: a scale of 2 makes the same call as x = 2
    // and y = 2 in the two-axis overload.
    return ui_detail::modify::transform(erased(), Angle::zero(), scale, scale, anchor);
}
template <class Self>
AnyView ViewModifiers<Self>::rotation3DEffect(Angle angle, Vector3 axis, UnitPoint anchor, double anchorZ,
                                              double perspective) const {
    return ui_detail::modify::rotation3DEffect(erased(), angle, axis, anchor, anchorZ, perspective);
}
template <class Self>
AnyView ViewModifiers<Self>::scaleEffect(double x, double y, UnitPoint anchor) const {
    return ui_detail::modify::transform(erased(), Angle::zero(), x, y, anchor);
}
template <class Self>
AnyView ViewModifiers<Self>::opacity(double value) const {
    return ui_detail::modify::opacity(erased(), value);
}
template <class Self>
AnyView ViewModifiers<Self>::background(const AnyView& view, Alignment alignment) const {
    // The final true puts the view behind the content. The overlay method makes the same call with
    // false, so the flag is all that tells them apart.
    return ui_detail::modify::decoration(erased(), view, alignment, true);
}
template <class Self>
AnyView ViewModifiers<Self>::overlay(const AnyView& view, Alignment alignment) const {
    return ui_detail::modify::decoration(erased(), view, alignment, false);
}
template <class Self>
AnyView ViewModifiers<Self>::clipShape(const AnyShape& shape) const {
    return ui_detail::modify::clipShape(erased(), shape);
}
template <class Self>
AnyView ViewModifiers<Self>::clipped() const {
    return ui_detail::modify::clipped(erased());
}
template <class Self>
AnyView ViewModifiers<Self>::cornerRadius(double radius) const {
    return ui_detail::modify::cornerRadius(erased(), radius);
}
template <class Self>
AnyView ViewModifiers<Self>::mask(const AnyView& view) const {
    return ui_detail::modify::mask(erased(), view);
}
template <class Self>
AnyView ViewModifiers<Self>::compositingGroup() const {
    return ui_detail::modify::compositingGroup(erased());
}
template <class Self>
AnyView ViewModifiers<Self>::blendMode(BlendMode mode) const {
    return ui_detail::modify::blendMode(erased(), mode);
}
template <class Self>
AnyView ViewModifiers<Self>::shadow(Color color, double radius, double x, double y) const {
    return ui_detail::modify::shadow(erased(), color, radius, x, y);
}
template <class Self>
AnyView ViewModifiers<Self>::foregroundColor(std::optional<Color> color) const {
    return ui_detail::modify::foregroundColor(erased(), color);
}
template <class Self>
AnyView ViewModifiers<Self>::font(const Font& font) const {
    return ui_detail::modify::font(erased(), font);
}
template <class Self>
AnyView ViewModifiers<Self>::multilineTextAlignment(TextAlignment alignment) const {
    return ui_detail::modify::multilineTextAlignment(erased(), alignment);
}
template <class Self>
AnyView ViewModifiers<Self>::textCase(std::optional<TextCase> textCase) const {
    return ui_detail::modify::textCase(erased(), textCase);
}
template <class Self>
AnyView ViewModifiers<Self>::lineLimit(std::optional<int> lines) const {
    return ui_detail::modify::lineLimit(erased(), lines);
}
template <class Self>
AnyView ViewModifiers<Self>::disabled(bool isDisabled) const {
    return ui_detail::modify::disabled(erased(), isDisabled);
}
template <class Self>
AnyView ViewModifiers<Self>::allowsHitTesting(bool enabled) const {
    return ui_detail::modify::allowsHitTesting(erased(), enabled);
}
template <class Self>
AnyView ViewModifiers<Self>::buttonStyle(std::shared_ptr<const ButtonStyle> style) const {
    return ui_detail::modify::buttonStyle(erased(), std::move(style));
}
template <class Self>
template <class Key, class Value>
AnyView ViewModifiers<Self>::environment(Value value) const {
    // The value is converted to the key's own value type before it is stored, so an argument of
    // another type works if that conversion exists. The writer is made here and not in
    // Modifiers.cpp because its type depends on Key.
    return AnyView(EnvironmentWriter<Key>(erased(), EnvironmentValueOf<Key>(std::move(value))));
}
template <class Self>
template <class Key, class Transform>
AnyView ViewModifiers<Self>::transformEnvironment(Transform transform) const {
    // The callable receives the key's value by non-const reference, so it changes the value in
    // place rather than returning a new one. As with environment, the caller names the key and the
    // view is built here.
    return AnyView(EnvironmentTransform<Key>(erased(), Closure<void(EnvironmentValueOf<Key>&)>(std::move(transform))));
}
template <class Self>
template <class Id>
AnyView ViewModifiers<Self>::id(const Id& value) const {
    // The value itself is not kept: only its hash and label go on. Id therefore needs a std::hash
    // specialisation and a form that idLabel accepts. Equal ids give equal hashes, but unequal ids
    // are not guaranteed different ones.
    return ui_detail::modify::id(erased(), std::hash<Id>{}(value), ui_detail::idLabel(value));
}
template <class Self>
AnyView ViewModifiers<Self>::onAppear(Closure<void()> action) const {
    return ui_detail::modify::onAppear(erased(), std::move(action));
}
template <class Self>
AnyView ViewModifiers<Self>::onDisappear(Closure<void()> action) const {
    return ui_detail::modify::onDisappear(erased(), std::move(action));
}
template <class Self>
template <class Value>
AnyView ViewModifiers<Self>::onChange(const Value& value,
                                      std::type_identity_t<Closure<void(const Value&)>> action) const {
    // Packs the value and the typed action into one handler. From there on only the ChangeHandler
    // base is visible, so the comparison and call for Value have to live in ChangeHandlerOf.
    return ui_detail::modify::onChange(erased(), std::make_unique<ui_detail::ChangeHandlerOf<Value>>(value, std::move(action)));
}
template <class Self>
template <class T>
AnyView ViewModifiers<Self>::onReceive(AnyPublisher<T> publisher,
                                       std::type_identity_t<Closure<void(const T&)>> action) const {
    // The publisher moves into the handler along with the action, so the handler holds both and
    // the modifier needs to own just one object.
    return ui_detail::modify::onReceive(erased(),
                                        std::make_unique<ui_detail::ReceiveHandlerOf<T>>(std::move(publisher), std::move(action)));
}
template <class Self>
AnyView ViewModifiers<Self>::onTapGesture(int count, Closure<void()> action) const {
    return ui_detail::modify::onTapGesture(erased(), count, std::move(action));
}
template <class Self>
AnyView ViewModifiers<Self>::contentShape(const AnyShape& shape) const {
    return ui_detail::modify::contentShape(erased(), shape);
}
template <class Self>
AnyView ViewModifiers<Self>::gesture(const AnyGesture& gesture) const {
    // Without a mask the gesture is added with GestureMask::all; the overload below lets the
    // caller choose.
    return ui_detail::modify::gesture(erased(), gesture, GestureMask::all);
}
template <class Self>
AnyView ViewModifiers<Self>::gesture(const AnyGesture& gesture, GestureMask including) const {
    return ui_detail::modify::gesture(erased(), gesture, including);
}
template <class Self>
AnyView ViewModifiers<Self>::accessibilityIdentifier(std::string identifier) const {
    return ui_detail::modify::accessibilityIdentifier(erased(), std::move(identifier));
}
template <class Self>
AnyView ViewModifiers<Self>::animation(std::optional<Animation> animation) const {
    // The null pointer says there is no watched value, which sets this apart from the overload
    // below. The animation may itself be empty and is passed on as such.
    return ui_detail::modify::animation(erased(), std::move(animation), nullptr);
}
template <class Self>
template <class Value>
AnyView ViewModifiers<Self>::animation(std::optional<Animation> animation, const Value& value) const {
    // Wraps a value of any type as a WatchedValue, so the compiled function needs no template.
    // Each call makes a new object, even for an equal value, so comparing the pointers says
    // nothing about whether the value changed.
    return ui_detail::modify::animation(erased(), std::move(animation),
                                        std::make_shared<ui_detail::WatchedValueOf<Value>>(value));
}
template <class Self>
AnyView ViewModifiers<Self>::transition(const AnyTransition& transition) const {
    return ui_detail::modify::transition(erased(), transition);
}

}  // namespace platform
