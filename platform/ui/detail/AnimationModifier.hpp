#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Animation.hpp"
#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/detail/WatchedValue.hpp"

namespace platform {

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

PLATFORM_UI_MODIFIER_ELSEWHERE(AnimationModifier);

}  // namespace platform
