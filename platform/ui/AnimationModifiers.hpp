// Part of View.hpp, which includes it at its end (hence the guard after the include).
#include "platform/ui/View.hpp"
#ifndef PLATFORM_UI_ANIMATIONMODIFIERS_HPP
#define PLATFORM_UI_ANIMATIONMODIFIERS_HPP
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Animation.hpp"
#include "platform/ui/AnyTransition.hpp"
#include "platform/ui/LayoutModifiers.hpp"

namespace platform {

namespace ui_detail {
// The value an animation watches, compared with ==.
struct WatchedValue {
    virtual ~WatchedValue() = default;
    virtual bool equals(const WatchedValue& other) const = 0;
};
template <class V>
struct WatchedValueOf final : WatchedValue {
    explicit WatchedValueOf(V v) : value(std::move(v)) {}
    bool equals(const WatchedValue& other) const override {
        const auto* o = dynamic_cast<const WatchedValueOf*>(&other);
        return o && o->value == value;
    }
    V value;
};
}  // namespace ui_detail

// `.animation(a)`: every animatable change inside the content runs with `a` (none: shows at once),
// whatever transaction made it. `.animation(a, value)`: only the changes of an update in which
// `value` changed; otherwise the change keeps the animation it had. The innermost one wins.
class AnimationModifier : public ContentModifier<AnimationModifier> {
public:
    AnimationModifier(AnyView content, std::optional<Animation> animation, std::shared_ptr<const ui_detail::WatchedValue> watched)
        : ContentModifier(std::move(content)), animation(std::move(animation)), watched(std::move(watched)) {}
    std::string name() const override { return "Animation"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    void update(Node& node, const ViewStorage& previous) const override;
    bool sameLayout(const AnimationModifier&) const { return true; }
    // True when it sets the animation of the changes made in the graph's current update.
    bool appliesNow(Node& node) const;

    std::optional<Animation> animation;
    std::shared_ptr<const ui_detail::WatchedValue> watched;  // null: implicit
};

// `.transition(t)`: how the content enters and leaves inside an animated change.
class TransitionModifier : public ContentModifier<TransitionModifier> {
public:
    TransitionModifier(AnyView content, AnyTransition transition) : ContentModifier(std::move(content)), transition(std::move(transition)) {}
    std::string name() const override { return "Transition"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    bool sameLayout(const TransitionModifier&) const { return true; }
    AnyTransition transition;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(AnimationModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(TransitionModifier);

}  // namespace platform
#endif  // PLATFORM_UI_ANIMATIONMODIFIERS_HPP
