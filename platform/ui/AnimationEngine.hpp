#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/AnimatableData.hpp"
#include "platform/ui/Animation.hpp"
#include "platform/ui/AnyTransition.hpp"
#include "platform/ui/Transaction.hpp"

namespace platform {

class Node;
class ViewGraph;
class DisplayListBuilder;
class Primitive;

// One animated change of a property: carries `delta` (old value − new value) to 0 along its
// animation, from `start`.
struct OVRIX_API Animator {
    Animation animation;
    TimePoint start;
    AnimatableData delta;
    // The share of `delta` still shown at `now`: 1 before the animation starts, 0 when done.
    double remaining(TimePoint now) const;
};

// The running animators of one property. What is shown is the model value plus the sum of what
// each still carries, so overlapping changes add up.
struct OVRIX_API AnimatedProperty {
    std::vector<Animator> animators;
    bool empty() const { return animators.empty(); }
    // A change from `from` to `to`. Repeating animators of the property stop and hand what they
    // carry to the new one, so it starts from the value shown.
    void add(const Animation& animation, TimePoint start, const AnimatableData& from, const AnimatableData& to, TimePoint now);
    AnimatableData present(const AnimatableData& model, TimePoint now) const;
    void dropFinished(TimePoint now);
};

// A removed child still drawn until its removal transition (on `target`, in its subtree) ends.
struct Ghost {
    std::unique_ptr<Node> node;
    std::size_t position = 0;  // among its parent's children when it was removed
    Node* target = nullptr;
};

// Animation state of one node, made on first need: the transaction of its pending change, its
// animators, the transition it is going through, and its removed children still drawn.
class OVRIX_API NodeAnimations {
public:
    NodeAnimations();
    ~NodeAnimations();

    std::shared_ptr<const Transaction> pending;    // of the change waiting for its update
    std::shared_ptr<const Transaction> committed;  // of the change its last own update showed
    std::uint64_t committedRound = 0;
    TimePoint pendingSince{};                      // the first write of the pending change

    AnimatedProperty values;  // the primitive's animatable values
    AnimatedProperty frame;   // x, y, width, height
    AnimatedProperty phase;   // of the transition: 1 in place, 0 out
    std::vector<TransitionEffect> effects;
    bool removing = false;
    std::vector<Ghost> ghosts;
    bool listed = false;

    bool isPresenting() const { return !values.empty() || !frame.empty() || !phase.empty() || removing; }
    bool isAnimating() const { return isPresenting() || !ghosts.empty(); }
};

// The animation side of one view graph: rounds of updates and the transactions they show, which
// animation a change runs with, and the nodes with something running (no rescans of the tree).
class OVRIX_API AnimationEngine {
public:
    explicit AnimationEngine(ViewGraph& graph) : graph_(graph) {}

    // True while any animator runs or a removed view is still leaving: the host draws frames.
    bool isAnimating() const { return !animating_.empty(); }
    std::size_t animatingNodeCount() const { return animating_.size(); }

    // What a node shows now (tests): its primitive's values and its frame.
    AnimatableData presentedValues(const Node& node) const;
    Rect presentedFrame(const Node& node) const;

    // --- Runtime side -------------------------------------------------------------------------
    std::uint64_t round() const { return round_; }
    void beginRound();
    void setReconciling(bool reconciling) { reconciling_ = reconciling; }
    // Drops finished animators and removed views whose transition ended.
    void prune();
    // A node is about to be invalidated under the current transaction.
    void willInvalidate(Node& node);
    // A node's own change is being shown (its body evaluated).
    void commit(Node& node);
    void valuesChanged(Node& node, const Primitive& previous, const Primitive& current);
    void inserted(Node& parent, Node& child);
    // Keeps a removed (unmounted) child drawn when the removal is animated; false: let it go.
    bool removed(Node& parent, std::unique_ptr<Node>& child, std::size_t position);
    void layoutDone(Node& root);
    void nodeDestroyed(Node& node);

    // Changes made while `body` runs show at once (content built anew from the first layout).
    void withoutAnimation(const Closure<void()>& body);

    // The animation a change of `node` runs with now, and the time it counts from.
    struct Choice {
        Animation animation;
        TimePoint start;
    };
    std::optional<Choice> animationFor(Node& node) const;

private:
    void list(Node& node);
    void commitNow(Node& node);

    ViewGraph& graph_;
    std::vector<Node*> animating_;
    std::uint64_t round_ = 0;
    std::shared_ptr<const Transaction> roundTransaction_ = Transaction::plain();
    TimePoint roundTime_{};  // of the earliest change the round shows
    bool reconciling_ = false;
    int unanimated_ = 0;
};

namespace ui_detail {
// Drawing of nodes whose values, frame or transition animate, and of removed children still shown.
OVRIX_API void recordAnimated(DisplayListBuilder& builder, Node& node, NodeAnimations& animations);
OVRIX_API void recordChildrenWithGhosts(DisplayListBuilder& builder, Node& node);
}  // namespace ui_detail

}  // namespace platform
