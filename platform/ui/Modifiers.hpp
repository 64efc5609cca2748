// Part of View.hpp, which includes it at its end (hence the guard after the include).
#include "platform/ui/View.hpp"
#ifndef PLATFORM_UI_MODIFIERS_HPP
#define PLATFORM_UI_MODIFIERS_HPP
#include <cmath>
#include <functional>
#include <string>

#include "platform/ui/AnimationModifiers.hpp"
#include "platform/ui/DrawingModifiers.hpp"
#include "platform/ui/EnvironmentModifiers.hpp"
#include "platform/ui/EventModifiers.hpp"
#include "platform/ui/LayoutModifiers.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Shapes.hpp"

namespace platform {

template <class Self>
AnyView ViewModifiers<Self>::frame(double width, double height) const {
    return frame(std::optional(width), std::optional(height));
}
template <class Self>
AnyView ViewModifiers<Self>::scaledToFit() const {
    return aspectRatio(std::nullopt, ContentMode::aspectFit);
}
template <class Self>
AnyView ViewModifiers<Self>::scaledToFill() const {
    return aspectRatio(std::nullopt, ContentMode::aspectFill);
}
template <class Self>
AnyView ViewModifiers<Self>::edgesIgnoringSafeArea(Edges edges) const {
    return ignoresSafeArea(edges);
}
template <class Self>
template <class Style>
    requires std::derived_from<Style, ButtonStyle>
AnyView ViewModifiers<Self>::buttonStyle(Style style) const {
    return buttonStyle(std::shared_ptr<const ButtonStyle>(std::make_shared<Style>(std::move(style))));
}
template <class Self>
AnyView ViewModifiers<Self>::onTapGesture(std::function<void()> action) const {
    return onTapGesture(1, std::move(action));
}

template <class Self>
AnyView ViewModifiers<Self>::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const {
    return AnyView(FrameModifier(erased(), width, height, alignment));
}
template <class Self>
AnyView ViewModifiers<Self>::frame(const FlexFrame& flex) const {
    return AnyView(FlexFrameModifier(erased(), flex));
}
template <class Self>
AnyView ViewModifiers<Self>::padding(double length) const {
    return AnyView(PaddingModifier(erased(), EdgeInsets::all(length)));
}
template <class Self>
AnyView ViewModifiers<Self>::padding(Edges edges, double length) const {
    EdgeInsets insets{contains(edges, Edges::top) ? length : 0, contains(edges, Edges::leading) ? length : 0,
                      contains(edges, Edges::bottom) ? length : 0, contains(edges, Edges::trailing) ? length : 0};
    return AnyView(PaddingModifier(erased(), insets));
}
template <class Self>
AnyView ViewModifiers<Self>::padding(EdgeInsets insets) const {
    return AnyView(PaddingModifier(erased(), insets));
}
template <class Self>
AnyView ViewModifiers<Self>::fixedSize(bool horizontal, bool vertical) const {
    return AnyView(FixedSizeModifier(erased(), horizontal, vertical));
}
template <class Self>
AnyView ViewModifiers<Self>::aspectRatio(std::optional<double> ratio, ContentMode mode) const {
    return AnyView(AspectRatioModifier(erased(), ratio, mode));
}
template <class Self>
AnyView ViewModifiers<Self>::position(double x, double y) const {
    return AnyView(PositionModifier(erased(), Point{x, y}));
}
template <class Self>
AnyView ViewModifiers<Self>::ignoresSafeArea(Edges edges) const {
    return AnyView(IgnoresSafeAreaModifier(erased(), edges));
}
template <class Self>
AnyView ViewModifiers<Self>::offset(double x, double y) const {
    return AnyView(OffsetModifier(erased(), Size{x, y}));
}
template <class Self>
AnyView ViewModifiers<Self>::rotationEffect(Angle angle, UnitPoint anchor) const {
    return AnyView(TransformModifier(erased(), angle, 1, 1, anchor));
}
template <class Self>
AnyView ViewModifiers<Self>::scaleEffect(double scale, UnitPoint anchor) const {
    return AnyView(TransformModifier(erased(), Angle::zero(), scale, scale, anchor));
}
template <class Self>
AnyView ViewModifiers<Self>::rotation3DEffect(Angle angle, Vector3 axis, UnitPoint anchor, double anchorZ,
                                              double perspective) const {
    return AnyView(Rotation3DModifier(erased(), angle, axis, anchor, anchorZ, perspective));
}
template <class Self>
AnyView ViewModifiers<Self>::scaleEffect(double x, double y, UnitPoint anchor) const {
    return AnyView(TransformModifier(erased(), Angle::zero(), x, y, anchor));
}
template <class Self>
AnyView ViewModifiers<Self>::opacity(double value) const {
    return AnyView(LayerModifier(erased(), LayerModifier::Kind::opacity, value, BlendMode::normal));
}
template <class Self>
AnyView ViewModifiers<Self>::background(const AnyView& view, Alignment alignment) const {
    return AnyView(DecorationModifier(erased(), view, alignment, true));
}
template <class Self>
AnyView ViewModifiers<Self>::overlay(const AnyView& view, Alignment alignment) const {
    return AnyView(DecorationModifier(erased(), view, alignment, false));
}
template <class Self>
AnyView ViewModifiers<Self>::clipShape(const AnyShape& shape) const {
    return AnyView(ClipModifier(erased(), shape));
}
template <class Self>
AnyView ViewModifiers<Self>::clipped() const {
    return clipShape(Rectangle());
}
template <class Self>
AnyView ViewModifiers<Self>::cornerRadius(double radius) const {
    return clipShape(RoundedRectangle(radius));
}
template <class Self>
AnyView ViewModifiers<Self>::mask(const AnyView& view) const {
    return AnyView(MaskModifier(erased(), view));
}
template <class Self>
AnyView ViewModifiers<Self>::compositingGroup() const {
    return AnyView(LayerModifier(erased(), LayerModifier::Kind::compositingGroup, 1, BlendMode::normal));
}
template <class Self>
AnyView ViewModifiers<Self>::blendMode(BlendMode mode) const {
    return AnyView(LayerModifier(erased(), LayerModifier::Kind::blendMode, 1, mode));
}
template <class Self>
AnyView ViewModifiers<Self>::shadow(Color color, double radius, double x, double y) const {
    return AnyView(ShadowModifier(erased(), color, radius, Size{x, y}));
}
template <class Self>
AnyView ViewModifiers<Self>::foregroundColor(std::optional<Color> color) const {
    return AnyView(EnvironmentWriter<ForegroundColorKey>(erased(), color));
}
template <class Self>
AnyView ViewModifiers<Self>::font(const Font& font) const {
    return AnyView(EnvironmentWriter<FontKey>(erased(), font));
}
template <class Self>
AnyView ViewModifiers<Self>::multilineTextAlignment(TextAlignment alignment) const {
    return AnyView(EnvironmentWriter<MultilineTextAlignmentKey>(erased(), alignment));
}
template <class Self>
AnyView ViewModifiers<Self>::textCase(std::optional<TextCase> textCase) const {
    return AnyView(EnvironmentWriter<TextCaseKey>(erased(), textCase));
}
template <class Self>
AnyView ViewModifiers<Self>::lineLimit(std::optional<int> lines) const {
    return AnyView(EnvironmentWriter<LineLimitKey>(erased(), lines));
}
template <class Self>
AnyView ViewModifiers<Self>::disabled(bool isDisabled) const {
    return AnyView(EnvironmentRestriction<IsEnabledKey>(erased(), !isDisabled));
}
template <class Self>
AnyView ViewModifiers<Self>::allowsHitTesting(bool enabled) const {
    return AnyView(EnvironmentRestriction<AllowsHitTestingKey>(erased(), enabled));
}
template <class Self>
AnyView ViewModifiers<Self>::buttonStyle(std::shared_ptr<const ButtonStyle> style) const {
    return AnyView(EnvironmentWriter<ButtonStyleKey>(erased(), std::move(style)));
}
template <class Self>
template <class Key, class Value>
AnyView ViewModifiers<Self>::environment(Value value) const {
    return AnyView(EnvironmentWriter<Key>(erased(), EnvironmentValueOf<Key>(std::move(value))));
}
template <class Self>
template <class Key, class Transform>
AnyView ViewModifiers<Self>::transformEnvironment(Transform transform) const {
    return AnyView(EnvironmentTransform<Key>(erased(), std::function<void(EnvironmentValueOf<Key>&)>(std::move(transform))));
}
template <class Self>
template <class Id>
AnyView ViewModifiers<Self>::id(const Id& value) const {
    return AnyView(IdentifiedView(std::hash<Id>{}(value), ui_detail::idLabel(value), erased()));
}
template <class Self>
AnyView ViewModifiers<Self>::onAppear(std::function<void()> action) const {
    return AnyView(OnAppearModifier(erased(), std::move(action)));
}
template <class Self>
AnyView ViewModifiers<Self>::onDisappear(std::function<void()> action) const {
    return AnyView(OnDisappearModifier(erased(), std::move(action)));
}
template <class Self>
template <class Value>
AnyView ViewModifiers<Self>::onChange(const Value& value,
                                      std::type_identity_t<std::function<void(const Value&)>> action) const {
    return AnyView(OnChangeModifier<Value>(erased(), value, std::move(action)));
}
template <class Self>
template <class T>
AnyView ViewModifiers<Self>::onReceive(AnyPublisher<T> publisher,
                                       std::type_identity_t<std::function<void(const T&)>> action) const {
    return AnyView(OnReceiveModifier<T>(erased(), std::move(publisher), std::move(action)));
}
template <class Self>
AnyView ViewModifiers<Self>::onTapGesture(int count, std::function<void()> action) const {
    return AnyView(GestureModifier(erased(), TapGesture(count).onEnded(std::move(action))));
}

template <class Self>
AnyView ViewModifiers<Self>::contentShape(const AnyShape& shape) const {
    return AnyView(ContentShapeModifier(erased(), shape));
}

template <class Self>
AnyView ViewModifiers<Self>::gesture(const AnyGesture& gesture) const {
    return AnyView(GestureModifier(erased(), gesture));
}

template <class Self>
AnyView ViewModifiers<Self>::gesture(const AnyGesture& gesture, GestureMask including) const {
    return AnyView(GestureModifier(erased(), gesture, including));
}
template <class Self>
AnyView ViewModifiers<Self>::accessibilityIdentifier(std::string identifier) const {
    return AnyView(AccessibilityIdentifierModifier(erased(), std::move(identifier)));
}

template <class Self>
AnyView ViewModifiers<Self>::animation(std::optional<Animation> animation) const {
    return AnyView(AnimationModifier(erased(), std::move(animation), nullptr));
}
template <class Self>
template <class Value>
AnyView ViewModifiers<Self>::animation(std::optional<Animation> animation, const Value& value) const {
    return AnyView(AnimationModifier(erased(), std::move(animation), std::make_shared<ui_detail::WatchedValueOf<Value>>(value)));
}
template <class Self>
AnyView ViewModifiers<Self>::transition(const AnyTransition& transition) const {
    return AnyView(TransitionModifier(erased(), transition));
}

}  // namespace platform
#endif  // PLATFORM_UI_MODIFIERS_HPP
