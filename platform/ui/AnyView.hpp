#pragma once
// Views as values: the view bases, the type-erased AnyView and the modifier methods every view has
// (declared here, defined in Modifiers.hpp). Screens include View.hpp, which brings all of it.
#include <concepts>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/graphics/Angle.hpp"
#include "platform/graphics/BlendMode.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Gradient.hpp"
#include "platform/graphics/ProjectiveTransform.hpp"
#include "platform/ui/Alignment.hpp"
#include "platform/ui/Animation.hpp"

namespace platform {

class AnyView;
class Node;
class Primitive;
class EnvironmentValues;
struct Font;
class AnyShape;
class AnyTransition;
class ButtonStyle;
class AnyGesture;
enum class GestureMask : unsigned;
template <class T>
class AnyPublisher;
enum class TextAlignment;
enum class TextCase;
class Text;

// Every view value derives from this, through View<Self> (composite), PrimitiveView<Self> (a primitive
// that says itself how it lays out and draws) or PrimitiveValue<Self> (the runtime's own primitives).
class OVRIX_API ViewBase {
public:
    virtual ~ViewBase() = default;

protected:
    ViewBase() = default;
    ViewBase(const ViewBase&) = default;
    ViewBase& operator=(const ViewBase&) = default;
};

namespace ui_detail {
// Offsets of the dynamic properties inside one view type, recorded from its first constructions.
struct OVRIX_API PropertyLayout {
    std::vector<std::size_t> offsets;
    bool sealed = false;
    void add(std::size_t offset);
};
OVRIX_API void beginViewConstruction(const void* view, std::size_t size, PropertyLayout* layout);
OVRIX_API void endViewLifetime(const void* view);
template <class Self>
PropertyLayout& propertyLayout() {
    static PropertyLayout layout;
    return layout;
}
OVRIX_API std::string typeName(const std::type_info& type);
}  // namespace ui_detail

// A member of a composite view that the runtime binds to the view's node before each body evaluation
// (State, Environment, StateObject, ObservedObject, GestureState). Constructing one inside a view
// records its place; copies do not.
class OVRIX_API DynamicProperty {
public:
    virtual ~DynamicProperty() = default;
    // `slot` is this property's own storage in the node, created empty on first use.
    virtual void bind(Node& node, std::shared_ptr<void>& slot) const = 0;

protected:
    DynamicProperty();
    DynamicProperty(const DynamicProperty&) {}
    DynamicProperty& operator=(const DynamicProperty&) { return *this; }
};

class CompositeViewBase;

// Type-erased storage of one view value. What does not depend on the view's type is answered here,
// from facts the typed storage records once, so that each view type adds little code.
class OVRIX_API ViewStorage {
public:
    virtual ~ViewStorage() = default;
    std::type_index type() const { return *type_; }
    std::string name() const;
    // Null for composite views.
    const Primitive* primitive() const { return primitive_; }
    // Composite views: a private copy for a node, its body, and binding its dynamic properties.
    virtual std::shared_ptr<const ViewStorage> clone() const = 0;
    AnyView body() const;
    void bindProperties(Node& node) const;
    // False when the type has no == (or, for primitives, no sameLayout).
    bool equals(const ViewStorage& other) const {
        return sameValue_ && *other.type_ == *type_ && sameValue_(*this, other);
    }
    // Explicit identity (`id`) or branch of a conditional; see docs/ui-runtime/values-and-identity.md.
    std::optional<std::size_t> explicitIdentity() const { return explicitIdentity_; }
    std::size_t branch() const { return branch_; }
    // The view value, as its own type or (a primitive of the runtime) as the runtime's class for it.
    const ViewBase& value() const { return *value_; }

protected:
    ViewStorage() = default;
    ViewStorage(const ViewStorage&) = delete;
    ViewStorage& operator=(const ViewStorage&) = delete;

    const std::type_info* type_ = nullptr;
    const ViewBase* value_ = nullptr;
    const Primitive* primitive_ = nullptr;
    const CompositeViewBase* composite_ = nullptr;
    ui_detail::PropertyLayout* layout_ = nullptr;
    bool (*sameValue_)(const ViewStorage&, const ViewStorage&) = nullptr;
    std::optional<std::size_t> explicitIdentity_;
    std::size_t branch_ = 0;
};

enum class Edge { top, leading, bottom, trailing };
// A set of edges, as bits.
enum class Edges : unsigned {
    none = 0, top = 1, leading = 2, bottom = 4, trailing = 8, horizontal = 10, vertical = 5, all = 15
};
constexpr Edges operator|(Edges a, Edges b) { return Edges(unsigned(a) | unsigned(b)); }
constexpr bool contains(Edges set, Edges e) { return (unsigned(set) & unsigned(e)) != 0; }

enum class Axis { horizontal, vertical };

inline constexpr double infinity = std::numeric_limits<double>::infinity();
inline constexpr double kDefaultPadding = 16;
inline constexpr double kDefaultSpacing = 8;
inline constexpr double kDefaultSpacerMinLength = 8;

// The modifier methods every view has. Each wraps the view into a new one.
template <class Self>
class ViewModifiers {
public:
    AnyView erased() const;

    // Layout.
    AnyView frame(std::optional<double> width, std::optional<double> height,
                  Alignment alignment = Alignment::center()) const;
    AnyView frame(double width, double height) const;
    AnyView frame(const struct FlexFrame& flex) const;
    AnyView padding(double length = kDefaultPadding) const;
    AnyView padding(Edges edges, double length = kDefaultPadding) const;
    AnyView padding(EdgeInsets insets) const;
    AnyView fixedSize(bool horizontal = true, bool vertical = true) const;
    AnyView aspectRatio(std::optional<double> ratio, ContentMode mode) const;
    AnyView scaledToFit() const;
    AnyView scaledToFill() const;
    AnyView position(double x, double y) const;
    AnyView ignoresSafeArea(Edges edges = Edges::all) const;
    AnyView edgesIgnoringSafeArea(Edges edges) const;

    // Drawing.
    AnyView offset(double x, double y) const;
    AnyView rotationEffect(Angle angle, UnitPoint anchor = UnitPoint::center()) const;
    AnyView scaleEffect(double scale, UnitPoint anchor = UnitPoint::center()) const;
    // A turn in space about `axis` (x right, y down, z towards the viewer) through the anchor, seen
    // with perspective (the eye max(width, height) ÷ perspective in front; 0: none).
    AnyView rotation3DEffect(Angle angle, Vector3 axis, UnitPoint anchor = UnitPoint::center(), double anchorZ = 0,
                             double perspective = 1) const;
    AnyView scaleEffect(double x, double y, UnitPoint anchor) const;
    AnyView opacity(double value) const;
    AnyView background(const AnyView& view, Alignment alignment = Alignment::center()) const;
    AnyView overlay(const AnyView& view, Alignment alignment = Alignment::center()) const;
    AnyView clipShape(const AnyShape& shape) const;
    AnyView clipped() const;
    AnyView cornerRadius(double radius) const;
    AnyView mask(const AnyView& view) const;
    AnyView compositingGroup() const;
    AnyView blendMode(BlendMode mode) const;
    AnyView shadow(Color color, double radius, double x = 0, double y = 0) const;

    // Environment.
    AnyView foregroundColor(std::optional<Color> color) const;
    AnyView font(const Font& font) const;
    AnyView multilineTextAlignment(TextAlignment alignment) const;
    AnyView textCase(std::optional<TextCase> textCase) const;
    // At most `lines` lines of text, the last cut short with "…"; nullopt: no limit.
    AnyView lineLimit(std::optional<int> lines) const;
    AnyView disabled(bool isDisabled) const;
    AnyView allowsHitTesting(bool enabled) const;
    AnyView buttonStyle(std::shared_ptr<const ButtonStyle> style) const;
    template <class Style>
        requires std::derived_from<Style, ButtonStyle>
    AnyView buttonStyle(Style style) const;
    template <class Key, class Value>
    AnyView environment(Value value) const;
    template <class Key, class Transform>
    AnyView transformEnvironment(Transform transform) const;

    // Identity and events.
    template <class Id>
    AnyView id(const Id& value) const;
    AnyView onAppear(Closure<void()> action) const;
    AnyView onDisappear(Closure<void()> action) const;
    // The action's type is taken from the value, so a plain lambda fits.
    template <class Value>
    AnyView onChange(const Value& value, std::type_identity_t<Closure<void(const Value&)>> action) const;
    template <class T>
    AnyView onReceive(AnyPublisher<T> publisher, std::type_identity_t<Closure<void(const T&)>> action) const;
    AnyView onTapGesture(Closure<void()> action) const;
    // Touches hit the view inside `shape` (laid over its frame), and only there.
    AnyView contentShape(const AnyShape& shape) const;
    AnyView onTapGesture(int count, Closure<void()> action) const;
    // A gesture (TapGesture, DragGesture) on the view; `including` keeps its own gesture and/or the
    // gestures inside enabled (all by default).
    AnyView gesture(const AnyGesture& gesture) const;
    AnyView gesture(const AnyGesture& gesture, GestureMask including) const;
    // A name tests find the view by.
    AnyView accessibilityIdentifier(std::string identifier) const;
    // What a screen reader says for the view: a Text, or a key looked up in the main bundle
    // (defined in Text.hpp).
    template <class Label = Text>
    AnyView accessibilityLabel(const Label& label) const;

    // Animation (docs/ui-runtime/animation.md): every change inside, or only those that come with a change
    // of `value`; how the view enters and leaves inside an animated change.
    AnyView animation(std::optional<Animation> animation) const;
    template <class Value>
    AnyView animation(std::optional<Animation> animation, const Value& value) const;
    AnyView transition(const AnyTransition& transition) const;
};

// A type-erased view: a shared, immutable view value. Every container takes these.
class OVRIX_API AnyView : public ViewModifiers<AnyView> {
public:
    AnyView();  // EmptyView
    template <class V>
        requires std::derived_from<V, ViewBase>
    AnyView(V view);
    AnyView(Color color);
    AnyView(const LinearGradient& gradient);
    AnyView(const AngularGradient& gradient);
    explicit AnyView(std::shared_ptr<const ViewStorage> storage) : storage_(std::move(storage)) {}
    // Out of line: a body makes and drops many views, and each would otherwise carry the shared
    // pointer's reference counting written out.
    AnyView(const AnyView& other);
    AnyView(AnyView&& other) noexcept;
    AnyView& operator=(const AnyView& other);
    AnyView& operator=(AnyView&& other) noexcept;
    ~AnyView();

    const ViewStorage& storage() const { return *storage_; }
    const std::shared_ptr<const ViewStorage>& storagePointer() const { return storage_; }
    std::type_index type() const { return storage_->type(); }
    template <class V>
    const V* as() const;

private:
    std::shared_ptr<const ViewStorage> storage_;
};

// What the erased storage asks of every composite view, whatever its type.
class OVRIX_API CompositeViewBase : public ViewBase {
public:
    virtual AnyView body() const = 0;

protected:
    CompositeViewBase() = default;
    CompositeViewBase(const CompositeViewBase&) = default;
    CompositeViewBase& operator=(const CompositeViewBase&) = default;
};

namespace ui_detail {
// The erased storage of a value: its own type's (Primitive.hpp), or made by the runtime's library for
// its own primitives (PLATFORM_UI_VALUE_ELSEWHERE).
template <class V>
OVRIX_API std::shared_ptr<const ViewStorage> erase(V&& value);

template <class V>
concept EqualityComparable = requires(const V& a, const V& b) {
    { a == b } -> std::convertible_to<bool>;
};

template <class V>
class OVRIX_API ViewStorageOf final : public ViewStorage {
public:
    explicit ViewStorageOf(V&& v);
    // Out of line, so that erasing a view is a call rather than an allocation written out at each place.
    // The value is moved once, into the storage.
    static std::shared_ptr<const ViewStorage> make(V&& value);
    std::shared_ptr<const ViewStorage> clone() const override;

    V value;

private:
    // Composite views: the whole value. Primitive views: their own parameters only (`sameLayout`),
    // since their children are compared on their own.
    static bool sameValue(const ViewStorage& a, const ViewStorage& b);
};
OVRIX_API void bindPropertiesAt(const void* view, const PropertyLayout& layout, Node& node);

// Memory for one view storage, taken from a few sizes, so that the shared pointer's bookkeeping is
// compiled once in the library rather than once for every view type.
class OVRIX_API StorageCell {
public:
    static constexpr std::size_t kLargest = 65536;
    // Room for `size` bytes aligned as std::max_align_t; size <= kLargest.
    explicit StorageCell(std::size_t size);
    void* memory() const { return memory_; }
    // The storage built in memory(): destroyed when its last owner lets go.
    std::shared_ptr<const ViewStorage> adopt(ViewStorage* storage) const;

private:
    std::shared_ptr<void> holder_;
    void* memory_;
    ViewStorage** owned_;
};
}  // namespace ui_detail

template <class V>
    requires std::derived_from<V, ViewBase>
AnyView::AnyView(V view) : storage_(ui_detail::erase<V>(std::move(view))) {}

template <class V>
const V* AnyView::as() const {
    if (storage_->type() != typeid(V)) return nullptr;
    return &static_cast<const V&>(storage_->value());
}

template <class Self>
AnyView ViewModifiers<Self>::erased() const {
    if constexpr (std::is_same_v<Self, AnyView>) {
        return static_cast<const AnyView&>(*this);
    } else {
        return AnyView(static_cast<const Self&>(*this));
    }
}

}  // namespace platform
