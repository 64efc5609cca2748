/*
 * Overrides one environment key for the content's subtree through childEnvironment. The foreground
 * colour is special: it also takes part in animation, where setAnimatableValues stores the
 * in-between colour and draw passes it on while recording the children. Other keys compile to
 * plain drawing with nothing to animate.
 */
#pragma once
#include <optional>
#include <string>
#include <type_traits>

#include "platform/foundation/Export.hpp"
#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/EnvironmentValues.hpp"
#include "platform/ui/detail/EnvironmentKeyName.hpp"

namespace platform {

namespace ui_detail {
// Draws the node's children with `color` as the animating foreground colour (nullopt: none).
OVRIX_API void recordWithForeground(Node& node, DisplayListBuilder& builder, std::optional<Color> color);
}  // namespace ui_detail

// Sets key `K` for the content's subtree.
template <class K>
class EnvironmentWriter : public ContentModifier<EnvironmentWriter<K>> {
public:
    using Value = EnvironmentValueOf<K>;
    EnvironmentWriter(AnyView content, Value v)
        : ContentModifier<EnvironmentWriter<K>>(std::move(content)), value(std::move(v)) {}
    std::string name() const override { return ui_detail::keyName<K>(); }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    EnvironmentValues childEnvironment(const EnvironmentValues& env) const override { return env.setting<K>(value); }
    bool sameLayout(const EnvironmentWriter& o) const {
        if constexpr (ui_detail::EqualityComparable<Value>) {
            return value == o.value;
        } else {
            // A value that can't be compared counts as changed, so an old layout is not kept by
            // mistake.
            return false;
        }
    }
    // The foreground colour animates: what is drawn below shows the colour in between.
    void animatableValues(AnimatableData& out) const override {
        if constexpr (std::is_same_v<K, ForegroundColorKey>) {
            // With no colour set there is nothing to animate from, so nothing is pushed.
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
            // Until setAnimatableValues has run, nullopt is passed and the children draw without
            // an animating colour.
            ui_detail::recordWithForeground(node, builder, animating ? value : std::nullopt);
        } else {
            Primitive::draw(node, builder);
        }
    }
    Value value;
    bool animating = false;
};

}  // namespace platform
