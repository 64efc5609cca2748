/*
 * Decides whether an animation tied to a value applies to the current update. update() stamps the
 * node with the round in which the value changed, and appliesNow() compares that stamp with the
 * current round, so a stamp lapses by itself once the round moves on.
 */
#include "platform/ui/detail/AnimationModifier.hpp"

#include <cstdint>

#include "platform/ui/Node.hpp"
#include "platform/ui/ViewGraph.hpp"

namespace platform {

namespace {
// The round of updates in which the watched value last changed.
struct WatchedChange {
    std::uint64_t round = 0;
};
}  // namespace

void AnimationModifier::update(Node& node, const ViewStorage& previous) const {
    if (!watched) return;
    const auto& old = static_cast<const ui_detail::ViewStorageOf<AnimationModifier>&>(previous).value;
    // Gaining a watched value where there was none counts as a change.
    if (!old.watched || !watched->equals(*old.watched)) {
        node.primitiveState<WatchedChange>().round = node.graph().animations().round();
    }
}

bool AnimationModifier::appliesNow(Node& node) const {
    if (!watched) return true;
    return node.primitiveState<WatchedChange>().round == node.graph().animations().round();
}

PLATFORM_UI_MODIFIER_HERE(AnimationModifier);

}  // namespace platform
