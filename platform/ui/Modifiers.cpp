/*
 * Makes the view behind each modifier: a function takes erased content, moves it into a modifier
 * view and returns that view erased again. Because the result can be the content of the next call,
 * the modifier applied last ends up outermost. The functions keep no state and do no layout or
 * drawing themselves. Some share a class, as opacity, compositingGroup and blendMode do with
 * LayerModifier, and clipped and cornerRadius go through clipShape. Text, colour and button style
 * settings become environment writers, while disabled and allowsHitTesting become environment
 * restrictions.
 */
#include "platform/ui/Modifiers.hpp"

#include "platform/ui/Shapes.hpp"
#include "platform/ui/TapGesture.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/detail/AccessibilityIdentifierModifier.hpp"
#include "platform/ui/detail/AccessibilityLabelModifier.hpp"
#include "platform/ui/detail/AnimationModifier.hpp"
#include "platform/ui/detail/AspectRatioModifier.hpp"
#include "platform/ui/detail/ClipModifier.hpp"
#include "platform/ui/detail/ContentShapeModifier.hpp"
#include "platform/ui/detail/DecorationModifier.hpp"
#include "platform/ui/detail/EnvironmentRestriction.hpp"
#include "platform/ui/detail/FixedSizeModifier.hpp"
#include "platform/ui/detail/FlexFrameModifier.hpp"
#include "platform/ui/detail/FrameModifier.hpp"
#include "platform/ui/detail/GestureModifier.hpp"
#include "platform/ui/detail/IgnoresSafeAreaModifier.hpp"
#include "platform/ui/detail/LayerModifier.hpp"
#include "platform/ui/detail/MaskModifier.hpp"
#include "platform/ui/detail/OffsetModifier.hpp"
#include "platform/ui/detail/OnAppearModifier.hpp"
#include "platform/ui/detail/OnChangeModifier.hpp"
#include "platform/ui/detail/OnDisappearModifier.hpp"
#include "platform/ui/detail/OnReceiveModifier.hpp"
#include "platform/ui/detail/PaddingModifier.hpp"
#include "platform/ui/detail/PositionModifier.hpp"
#include "platform/ui/detail/Rotation3DModifier.hpp"
#include "platform/ui/detail/ShadowModifier.hpp"
#include "platform/ui/detail/TransformModifier.hpp"
#include "platform/ui/detail/TransitionModifier.hpp"

namespace platform::ui_detail::modify {

AnyView frame(AnyView content, std::optional<double> width, std::optional<double> height, Alignment alignment) {
    return AnyView(FrameModifier(std::move(content), width, height, alignment));
}
// Chosen over the overload above by its FlexFrame argument, and makes a different modifier class;
// the two kinds of frame are never merged into one.
AnyView frame(AnyView content, const FlexFrame& flex) {
    return AnyView(FlexFrameModifier(std::move(content), flex));
}
AnyView padding(AnyView content, EdgeInsets insets) {
    return AnyView(PaddingModifier(std::move(content), insets));
}
AnyView padding(AnyView content, Edges edges, double length) {
    // The values go in the order top, leading, bottom, trailing, and an edge that was not chosen
    // gets 0. Choosing only leading with a length of 8 gives 0, 8, 0, 0. Swapping two entries
    // would compile without complaint and pad the wrong sides.
    EdgeInsets insets{contains(edges, Edges::top) ? length : 0, contains(edges, Edges::leading) ? length : 0,
                      contains(edges, Edges::bottom) ? length : 0, contains(edges, Edges::trailing) ? length : 0};
    return AnyView(PaddingModifier(std::move(content), insets));
}
AnyView fixedSize(AnyView content, bool horizontal, bool vertical) {
    return AnyView(FixedSizeModifier(std::move(content), horizontal, vertical));
}
AnyView aspectRatio(AnyView content, std::optional<double> ratio, ContentMode mode) {
    return AnyView(AspectRatioModifier(std::move(content), ratio, mode));
}
AnyView position(AnyView content, double x, double y) {
    return AnyView(PositionModifier(std::move(content), Point{x, y}));
}
AnyView ignoresSafeArea(AnyView content, Edges edges) {
    return AnyView(IgnoresSafeAreaModifier(std::move(content), edges));
}
AnyView offset(AnyView content, double x, double y) {
    // Size serves as a displacement here, with x in its width and y in its height; it is not an
    // extent. The shadow function passes its offset the same way.
    return AnyView(OffsetModifier(std::move(content), Size{x, y}));
}
// Serves both rotation and scaling, so a caller wanting one passes the neutral value for the
// other: scales of 1 for a pure rotation, a zero angle for a pure scale.
AnyView transform(AnyView content, Angle angle, double x, double y, UnitPoint anchor) {
    return AnyView(TransformModifier(std::move(content), angle, x, y, anchor));
}
AnyView rotation3DEffect(AnyView content, Angle angle, Vector3 axis, UnitPoint anchor, double anchorZ, double perspective) {
    return AnyView(Rotation3DModifier(std::move(content), angle, axis, anchor, anchorZ, perspective));
}
AnyView opacity(AnyView content, double value) {
    // LayerModifier has one constructor for its three kinds, so the arguments a kind has no use
    // for get neutral values: normal blending here, an opacity of 1 for blendMode, and both of
    // them for compositingGroup.
    return AnyView(LayerModifier(std::move(content), LayerModifier::Kind::opacity, value, BlendMode::normal));
}
// One class covers background and overlay; behind is true for the former and false for the latter.
AnyView decoration(AnyView content, const AnyView& view, Alignment alignment, bool behind) {
    return AnyView(DecorationModifier(std::move(content), view, alignment, behind));
}
AnyView clipShape(AnyView content, const AnyShape& shape) {
    return AnyView(ClipModifier(std::move(content), shape));
}
AnyView clipped(AnyView content) {
    // Clipping to bounds is a clip to a plain Rectangle, converted to AnyShape in the call, so a
    // change to clipShape reaches this function and cornerRadius as well.
    return clipShape(std::move(content), Rectangle());
}
AnyView cornerRadius(AnyView content, double radius) {
    return clipShape(std::move(content), RoundedRectangle(radius));
}
AnyView mask(AnyView content, const AnyView& view) {
    return AnyView(MaskModifier(std::move(content), view));
}
AnyView compositingGroup(AnyView content) {
    return AnyView(LayerModifier(std::move(content), LayerModifier::Kind::compositingGroup, 1, BlendMode::normal));
}
AnyView blendMode(AnyView content, BlendMode mode) {
    return AnyView(LayerModifier(std::move(content), LayerModifier::Kind::blendMode, 1, mode));
}
AnyView shadow(AnyView content, Color color, double radius, double x, double y) {
    return AnyView(ShadowModifier(std::move(content), color, radius, Size{x, y}));
}
// An empty colour does not return the content untouched: it still wraps it in a writer, which
// holds the empty value. The same goes for an empty text case or line limit below.
AnyView foregroundColor(AnyView content, std::optional<Color> color) {
    return AnyView(EnvironmentWriter<ForegroundColorKey>(std::move(content), color));
}
AnyView font(AnyView content, const Font& font) {
    return AnyView(EnvironmentWriter<FontKey>(std::move(content), font));
}
AnyView multilineTextAlignment(AnyView content, TextAlignment alignment) {
    return AnyView(EnvironmentWriter<MultilineTextAlignmentKey>(std::move(content), alignment));
}
AnyView textCase(AnyView content, std::optional<TextCase> textCase) {
    return AnyView(EnvironmentWriter<TextCaseKey>(std::move(content), textCase));
}
AnyView lineLimit(AnyView content, std::optional<int> lines) {
    return AnyView(EnvironmentWriter<LineLimitKey>(std::move(content), lines));
}
AnyView disabled(AnyView content, bool isDisabled) {
    // The key records whether views are enabled, so the flag is inverted: disabled(true) passes
    // false. Dropping the negation would turn the modifier into its opposite.
    return AnyView(EnvironmentRestriction<IsEnabledKey>(std::move(content), !isDisabled));
}
AnyView allowsHitTesting(AnyView content, bool enabled) {
    return AnyView(EnvironmentRestriction<AllowsHitTestingKey>(std::move(content), enabled));
}
AnyView buttonStyle(AnyView content, std::shared_ptr<const ButtonStyle> style) {
    return AnyView(EnvironmentWriter<ButtonStyleKey>(std::move(content), std::move(style)));
}
AnyView id(AnyView content, std::size_t hash, std::string label) {
    // IdentifiedView takes the content last, unlike the other views made here. It gets only a hash
    // and a label, so this function works for an id of any type.
    return AnyView(IdentifiedView(hash, std::move(label), std::move(content)));
}
// The handler has a single owner, and ownership passes to the modifier; the caller's pointer is
// null afterwards. onReceive does the same.
AnyView onChange(AnyView content, std::unique_ptr<const ChangeHandler> handler) {
    return AnyView(OnChangeModifier(std::move(content), std::move(handler)));
}
AnyView onReceive(AnyView content, std::unique_ptr<const ReceiveHandler> handler) {
    return AnyView(OnReceiveModifier(std::move(content), std::move(handler)));
}
AnyView onAppear(AnyView content, Closure<void()> action) {
    return AnyView(OnAppearModifier(std::move(content), std::move(action)));
}
AnyView onDisappear(AnyView content, Closure<void()> action) {
    return AnyView(OnDisappearModifier(std::move(content), std::move(action)));
}
AnyView onTapGesture(AnyView content, int count, Closure<void()> action) {
    // Builds a tap gesture for the count, attaches the action as its end handler, and passes no
    // mask, so the modifier's default applies. The general gesture function below always passes
    // one.
    return AnyView(GestureModifier(std::move(content), TapGesture(count).onEnded(std::move(action))));
}
AnyView contentShape(AnyView content, const AnyShape& shape) {
    return AnyView(ContentShapeModifier(std::move(content), shape));
}
AnyView gesture(AnyView content, const AnyGesture& gesture, GestureMask including) {
    return AnyView(GestureModifier(std::move(content), gesture, including));
}
AnyView accessibilityIdentifier(AnyView content, std::string identifier) {
    return AnyView(AccessibilityIdentifierModifier(std::move(content), std::move(identifier)));
}
AnyView accessibilityLabel(AnyView content, Text label) {
    return AnyView(AccessibilityLabelModifier(std::move(content), std::move(label)));
}
// A null watched pointer is a normal argument: the animation overload without a value passes it.
// Code that uses the pointer has to allow for that.
AnyView animation(AnyView content, std::optional<Animation> animation, std::shared_ptr<const WatchedValue> watched) {
    return AnyView(AnimationModifier(std::move(content), std::move(animation), std::move(watched)));
}
AnyView transition(AnyView content, const AnyTransition& transition) {
    return AnyView(TransitionModifier(std::move(content), transition));
}

}  // namespace platform::ui_detail::modify
