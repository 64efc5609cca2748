// Part of View.hpp, which includes it at its end (hence the guard after the include).
#include "platform/functional/Closure.hpp"
#include "platform/ui/View.hpp"
#ifndef PLATFORM_UI_ENVIRONMENTMODIFIERS_HPP
#define PLATFORM_UI_ENVIRONMENTMODIFIERS_HPP
#include <string>

#include "platform/ui/LayoutModifiers.hpp"

namespace platform {

namespace ui_detail {
// Draws the node's children with `color` as the animating foreground colour (nullopt: none).
void recordWithForeground(Node& node, DisplayListBuilder& builder, std::optional<Color> color);

template <class K>
std::string keyName() {
    std::string name = typeName(typeid(K));
    if (name.size() > 3 && name.ends_with("Key")) name.resize(name.size() - 3);
    return name;
}
}  // namespace ui_detail

// Sets key `K` for the content's subtree.
template <class K>
class EnvironmentWriter : public ContentModifier<EnvironmentWriter<K>> {
public:
    using Value = EnvironmentValueOf<K>;
    EnvironmentWriter(AnyView content, Value value) : ContentModifier<EnvironmentWriter<K>>(std::move(content)), value(std::move(value)) {}
    std::string name() const override { return ui_detail::keyName<K>(); }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    EnvironmentValues childEnvironment(const EnvironmentValues& env) const override { return env.setting<K>(value); }
    bool sameLayout(const EnvironmentWriter& o) const {
        if constexpr (ui_detail::EqualityComparable<Value>) {
            return value == o.value;
        } else {
            return false;
        }
    }
    // The foreground colour animates: what is drawn below shows the colour in between.
    void animatableValues(AnimatableData& out) const override {
        if constexpr (std::is_same_v<K, ForegroundColorKey>) {
            if (value) out.push(*value);
        }
    }
    void setAnimatableValues(const AnimatableData& v) {
        if constexpr (std::is_same_v<K, ForegroundColorKey>) {
            value = v.colorAt(0);
            animating = true;
        }
    }
    void draw(Node& node, DisplayListBuilder& builder) const override {
        if constexpr (std::is_same_v<K, ForegroundColorKey>) {
            ui_detail::recordWithForeground(node, builder, animating ? value : std::nullopt);
        } else {
            Primitive::draw(node, builder);
        }
    }
    Value value;
    bool animating = false;
};

// Changes the inherited value of key `K` for the content's subtree.
template <class K>
class EnvironmentTransform : public ContentModifier<EnvironmentTransform<K>> {
public:
    using Value = EnvironmentValueOf<K>;
    EnvironmentTransform(AnyView content, Closure<void(Value&)> transform)
        : ContentModifier<EnvironmentTransform<K>>(std::move(content)), transform(std::move(transform)) {}
    std::string name() const override { return ui_detail::keyName<K>(); }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    EnvironmentValues childEnvironment(const EnvironmentValues& env) const override {
        Value v = env.get<K>();
        transform(v);
        return env.setting<K>(std::move(v));
    }
    Closure<void(Value&)> transform;
};

// `disabled(true)` and `allowsHitTesting(false)`: a false anywhere above stays false below.
template <class K>
class EnvironmentRestriction : public ContentModifier<EnvironmentRestriction<K>> {
public:
    EnvironmentRestriction(AnyView content, bool allowed) : ContentModifier<EnvironmentRestriction<K>>(std::move(content)), allowed(allowed) {}
    std::string name() const override { return ui_detail::keyName<K>(); }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    EnvironmentValues childEnvironment(const EnvironmentValues& env) const override {
        return allowed ? env : env.setting<K>(false);
    }
    bool sameLayout(const EnvironmentRestriction& o) const { return allowed == o.allowed; }
    bool allowed;
};

}  // namespace platform
#endif  // PLATFORM_UI_ENVIRONMENTMODIFIERS_HPP
