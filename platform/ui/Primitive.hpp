#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/ui/AnimatableData.hpp"
#include "platform/ui/AnyView.hpp"
#include "platform/ui/EnvironmentValues.hpp"

namespace platform {

class DisplayListBuilder;

// What the runtime asks of a primitive view. Defaults: no children of its own, the children laid out
// on top of each other (centred) and drawn in order.
class OVRIX_API Primitive {
public:
    virtual ~Primitive() = default;
    // Name in tree dumps.
    virtual std::string name() const = 0;
    virtual void children(std::vector<AnyView>& out) const;
    // Children that depend on the node's own storage (a button's pressed state); defaults to `children`.
    virtual void childrenFor(Node&, std::vector<AnyView>& out) const { children(out); }
    // Shown as a line of its own in tree dumps (environment writers and event handlers are not).
    virtual bool showsInDump() const { return true; }
    virtual EnvironmentValues childEnvironment(const EnvironmentValues& env) const { return env; }
    // Stacks look through transparent views (groups, ForEach, conditionals) to their children.
    virtual bool isTransparent() const { return false; }
    virtual Size sizeThatFits(Node& node, ProposedSize proposal) const;
    virtual void place(Node& node, const Rect& frame) const;
    virtual void draw(Node& node, DisplayListBuilder& builder) const;
    virtual void mount(Node&) const {}
    virtual void update(Node&, const ViewStorage& /*previous*/) const {}
    virtual void unmount(Node&) const {}
    // Key properties for the tree dump, after the name.
    virtual void describe(const Node&, std::string&) const {}
    // True when `point` (in the node's own layout space) hits drawn content of this node itself.
    virtual bool hitsContent(const Node&, Point) const { return false; }
    // The values that animate when they change inside an animated change (none by default)...
    virtual void animatableValues(AnimatableData&) const {}
    // ...and a copy of this view showing `values` instead (made by PrimitiveView from the view's
    // `setAnimatableValues`; null without one).
    virtual std::shared_ptr<const Primitive> withAnimatableValues(const AnimatableData&) const { return nullptr; }
};

namespace ui_detail {
// A copy of `view` showing `values`, when its type can show them (`setAnimatableValues`); else null.
template <class Self>
std::shared_ptr<const Primitive> animatedCopy(const Self& view, const AnimatableData& values) {
    if constexpr (requires(Self& s) { s.setAnimatableValues(values); }) {
        auto copy = std::make_shared<Self>(view);
        copy->setAnimatableValues(values);
        return copy;
    } else {
        return nullptr;
    }
}
}  // namespace ui_detail

// Base of primitive views that say themselves how they lay out and draw:
// `struct CardFrame : ContentModifier<CardFrame> { ... }`, custom shapes, representables.
template <class Self>
class OVRIX_API PrimitiveView : public ViewBase, public Primitive, public ViewModifiers<Self> {
public:
    std::shared_ptr<const Primitive> withAnimatableValues(const AnimatableData& values) const override {
        return ui_detail::animatedCopy(static_cast<const Self&>(*this), values);
    }
};

// Base of the runtime's own primitive views (Text, Image, stacks, ...): the value a screen builds,
// its fields and the queries screens use. What the runtime asks of it is a class private to the
// runtime (platform/ui/detail/<Type>Primitive), made when the value is erased.
template <class Self>
class PrimitiveValue : public ViewBase, public ViewModifiers<Self> {};

namespace ui_detail {

template <class V>
std::shared_ptr<const ViewStorage> erase(V&& value) {
    return ViewStorageOf<V>::make(std::move(value));
}

template <class V>
ViewStorageOf<V>::ViewStorageOf(V&& v) : value(std::move(v)) {
    value_ = &value;
    if constexpr (requires(const V& x) { x.identityType(); }) {
        type_ = &value.identityType();  // a view erased further inside stands for its inner type
    } else {
        type_ = &typeid(V);
    }
    if constexpr (std::derived_from<V, Primitive>) {
        primitive_ = &value;
    } else {
        composite_ = &value;
        layout_ = &propertyLayout<V>();
    }
    if constexpr (requires(const V& x) { x.sameLayout(x); } || EqualityComparable<V>) sameValue_ = &sameValue;
    if constexpr (requires(const V& x) { x.identityHash(); }) explicitIdentity_ = value.identityHash();
    if constexpr (requires(const V& x) { x.branchIndex(); }) branch_ = value.branchIndex();
}

template <class V>
[[gnu::noinline]] std::shared_ptr<const ViewStorage> ViewStorageOf<V>::make(V&& value) {
    static_assert(sizeof(ViewStorageOf) <= StorageCell::kLargest && alignof(ViewStorageOf) <= alignof(std::max_align_t));
    const StorageCell cell(sizeof(ViewStorageOf));
    return cell.adopt(::new (cell.memory()) ViewStorageOf(std::move(value)));
}

template <class V>
std::shared_ptr<const ViewStorage> ViewStorageOf<V>::clone() const {
    V copy = value;
    return make(std::move(copy));
}

template <class V>
bool ViewStorageOf<V>::sameValue(const ViewStorage& a, const ViewStorage& b) {
    const V& x = static_cast<const ViewStorageOf&>(a).value;
    const V& y = static_cast<const ViewStorageOf&>(b).value;
    if constexpr (requires { x.sameLayout(y); }) {
        return x.sameLayout(y);
    } else if constexpr (EqualityComparable<V>) {
        return x == y;
    } else {
        return false;  // never used: a type without == has no comparison (explicit instantiations make it)
    }
}

}  // namespace ui_detail

// A view type of the runtime whose type-erased storage (and primitive base) is compiled once, in the
// runtime's library, rather than in every file of views: _ELSEWHERE after the type in its header,
// _HERE in its source file, both inside namespace platform.
#define PLATFORM_UI_STORAGE_ELSEWHERE(Type) extern template class ui_detail::ViewStorageOf<Type>
#define PLATFORM_UI_STORAGE_HERE(Type) template class ui_detail::ViewStorageOf<Type>
#define PLATFORM_UI_PRIMITIVE_ELSEWHERE(Type) \
    PLATFORM_UI_STORAGE_ELSEWHERE(Type);      \
    extern template class PrimitiveView<Type>
#define PLATFORM_UI_PRIMITIVE_HERE(Type) \
    PLATFORM_UI_STORAGE_HERE(Type);      \
    template class PrimitiveView<Type>
// A primitive value of the runtime (PrimitiveValue) whose storage holds the runtime's private class for
// it: _ELSEWHERE after the type in its header, _HERE in the private class's source file.
#define PLATFORM_UI_VALUE_ELSEWHERE(Type) \
    template <>                           \
    std::shared_ptr<const ViewStorage> ui_detail::erase<Type>(Type && value)
#define PLATFORM_UI_VALUE_HERE(Type, Behaviour)                                      \
    template <>                                                                      \
    std::shared_ptr<const ViewStorage> ui_detail::erase<Type>(Type && value) {       \
        return ui_detail::ViewStorageOf<Behaviour>::make(Behaviour(std::move(value))); \
    }                                                                                \
    PLATFORM_UI_STORAGE_HERE(Behaviour)
#define PLATFORM_UI_SHAPE_ELSEWHERE(Type)    \
    PLATFORM_UI_PRIMITIVE_ELSEWHERE(Type); \
    extern template class Shape<Type>
#define PLATFORM_UI_SHAPE_HERE(Type)    \
    PLATFORM_UI_PRIMITIVE_HERE(Type); \
    template class Shape<Type>

}  // namespace platform
