/*
 * Keeps view nodes moving from their old look to the new one while a change animates. An update
 * opens a round, commit turns a node's pending transaction into the one being shown, and changes
 * of values, frames and children then ask animationFor what governs them and add animators to the
 * node. Nodes with something running are listed; drawing adds what their animators still carry to
 * the model, and prune drops what has ended. The round's number, transaction and time are shared
 * by these steps, so beginRound must come before the commits and changes it covers.
 */
#include "platform/ui/AnimationEngine.hpp"

#include <algorithm>

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/ViewGraph.hpp"
#include "platform/ui/detail/AnimationModifier.hpp"
#include "platform/ui/detail/EnvironmentWriter.hpp"
#include "platform/ui/detail/TransitionModifier.hpp"

namespace platform {

namespace {
TimePoint now() { return Clock::current()->now(); }

// The order x, y, width, height must match frameOf.
AnimatableData frameData(const Rect& r) {
    AnimatableData d;
    d.push(r.origin.x);
    d.push(r.origin.y);
    d.push(r.size.width);
    d.push(r.size.height);
    return d;
}

// A spring's overshoot can carry a size below 0, so sizes stop there; the origin may go anywhere.
Rect frameOf(const AnimatableData& d) { return Rect(d.at(0), d.at(1), std::max(0.0, d.at(2)), std::max(0.0, d.at(3))); }

AnimatableData scalar(double v) {
    AnimatableData d;
    d.push(v);
    return d;
}

// The node whose `.transition` sets how an inserted or removed subtree enters or leaves: the first
// one down its chain of single children, else the subtree's root with the default (a fade).
struct TransitionTarget {
    Node* node = nullptr;
    // Null selects the default fade.
    const TransitionModifier* modifier = nullptr;
    // Set when the chain ends in an EmptyView; no transition is started then.
    bool drawsNothing = false;
};

TransitionTarget transitionTarget(Node& root) {
    for (Node* n = &root;;) {
        if (const auto* m = n->view().as<TransitionModifier>()) return {n, m, false};
        if (n->view().type() == typeid(EmptyView)) return {&root, nullptr, true};
        // At a fork or a leaf the search gives up, so a transition further down one of several
        // branches does not govern the whole subtree.
        if (n->children().size() != 1) return {&root, nullptr, false};
        n = n->children().front().get();
    }
}

// A removed subtree no longer takes part: its state writes and subscriptions reach nothing.
void detach(Node& node, ViewGraph& graph) {
    // The node itself may live on as a ghost, but whoever reaches it through the token now finds
    // null.
    node.token()->node = nullptr;
    graph.markClean(node);
    for (auto& child : node.children()) detach(*child, graph);
}
}  // namespace

// --- Animators --------------------------------------------------------------------------------------

double Animator::remaining(TimePoint at) const { return 1 - animation.progress(secondsOf(at - start)); }

// Both value lists must have the same size, since the delta is sized by one and the loop by the
// other.
void AnimatedProperty::add(const Animation& animation, TimePoint start, const AnimatableData& from,
                           const AnimatableData& to, TimePoint at) {
    Animator animator{animation, start, from};
    // Going from 10 to 30 stores -20; with half remaining, present shows 30 - 10 = 20.
    for (std::size_t i = 0; i < to.size(); ++i) animator.delta[i] -= to[i];
    // A repeating animator never finishes, so it would pull at the property forever. If it carries
    // -20 with a quarter remaining, the new animator takes over -5 and the shown value does not
    // jump. Finite ones stay and run out by themselves.
    std::erase_if(animators, [&](const Animator& a) {
        if (!a.animation.repeats() || a.delta.size() != animator.delta.size()) return false;
        double left = a.remaining(at);
        for (std::size_t i = 0; i < animator.delta.size(); ++i) animator.delta[i] += a.delta[i] * left;
        return true;
    });
    animators.push_back(std::move(animator));
}

AnimatableData AnimatedProperty::present(const AnimatableData& model, TimePoint at) const {
    AnimatableData shown = model;
    for (const auto& a : animators) {
        // The primitive may have changed to a kind with another number of values, to which this
        // delta cannot be added.
        if (a.delta.size() != shown.size()) continue;
        // Below 0 while a spring overshoots, which pushes the shown value past the model.
        double left = a.remaining(at);
        if (left == 0) continue;
        for (std::size_t i = 0; i < shown.size(); ++i) shown[i] += a.delta[i] * left;
    }
    return shown;
}

void AnimatedProperty::dropFinished(TimePoint at) {
    std::erase_if(animators, [&](const Animator& a) { return a.animation.isFinished(secondsOf(at - a.start)); });
}

NodeAnimations::NodeAnimations() = default;
NodeAnimations::~NodeAnimations() = default;

// --- Which animation a change runs with ---------------------------------------------------------------

std::optional<AnimationEngine::Choice> AnimationEngine::animationFor(Node& node) const {
    // The innermost animation modifier that applies, or the transaction of the innermost view whose
    // own animated change this update shows, wins. A plain change animates only under a modifier.
    if (unanimated_ > 0) return std::nullopt;
    // Only noted, not returned at once: an animation modifier or an animated commit further out
    // can still apply. What it rules out is the round's transaction at the end.
    bool plainChange = false;
    for (Node* n = &node; n; n = n->parent()) {
        if (const auto* m = n->view().as<AnimationModifier>(); m && m->appliesNow(*n)) {
            // A modifier without an animation ends the search, so it also shields its content from
            // animations further out.
            if (!m->animation) return std::nullopt;
            return Choice{*m->animation, roundTime_};
        }
        if (const auto* a = n->animations(); a && a->committed && a->committedRound == round_) {
            if (a->committed->animation) return Choice{*a->committed->animation, a->committed->time};
            plainChange = true;
        }
    }
    if (plainChange || !roundTransaction_->animation) return std::nullopt;
    return Choice{*roundTransaction_->animation, roundTransaction_->time};
}

void AnimationEngine::withoutAnimation(const Closure<void()>& body) {
    // A counter rather than a flag, so that leaving a nested call does not switch animation back
    // on for the outer one.
    ++unanimated_;
    try {
        body();
    } catch (...) {
        --unanimated_;
        throw;
    }
    --unanimated_;
}

// --- Transactions -------------------------------------------------------------------------------------

void AnimationEngine::beginRound() {
    // Commits keep their round number, so raising it makes those of earlier rounds stop matching
    // in animationFor.
    ++round_;
    roundTransaction_ = Transaction::plain();
    roundTime_ = now();
}

void AnimationEngine::willInvalidate(Node& node) {
    auto transaction = Transaction::current();
    NodeAnimations& a = node.ensureAnimations();
    // A change under another transaction than the one still waiting is shown first, so that each
    // transaction animates from the values the one before it left (two withAnimation calls in a
    // row make two motions).
    if (node.needsUpdate() && a.pending && a.pending != transaction && !reconciling_ && node.isMounted()) {
        // Transactions are compared by identity, so two separate ones count as different even with
        // equal animations. During reconciling the write just replaces the pending transaction.
        commitNow(node);
    }
    // Later writes keep the first time, so the motion counts from when the change began.
    if (!a.pending) a.pendingSince = now();
    a.pending = std::move(transaction);
}

void AnimationEngine::commitNow(Node& node) {
    // This may run while another round's transaction is in place, so that one is put back
    // afterwards.
    auto previousTransaction = roundTransaction_;
    beginRound();
    // Keeps writes made during the evaluation from starting another commitNow.
    reconciling_ = true;
    node.evaluate();
    reconciling_ = false;
    roundTransaction_ = std::move(previousTransaction);
}

void AnimationEngine::commit(Node& node) {
    NodeAnimations* a = node.animations();
    if (!a || !a->pending) return;
    a->committed = std::move(a->pending);
    a->pending.reset();
    // Must follow beginRound, or the commit would carry the previous round's number and be
    // ignored.
    a->committedRound = round_;
    roundTime_ = std::min(roundTime_, a->pendingSince);
    // A plain commit leaves an animated transaction in place, so the last animated commit decides
    // for nodes without one of their own.
    if (a->committed->animation) roundTransaction_ = a->committed;
}

// --- Changes ------------------------------------------------------------------------------------------

void AnimationEngine::valuesChanged(Node& node, const Primitive& previous, const Primitive& current) {
    // Both lists start from the same colour scheme, so a difference between them comes from the
    // primitives alone.
    AnimatableData from(node.environment().colorScheme()), to(node.environment().colorScheme());
    previous.animatableValues(from);
    current.animatableValues(to);
    if (from == to) return;
    NodeAnimations* existing = node.animations();
    if (from.size() != to.size()) {
        // A different kind of value (a gradient for a colour): it shows at once.
        if (existing) existing->values.animators.clear();
        return;
    }
    auto choice = animationFor(node);
    // The model value jumps, but animators already running keep adding what they carry.
    if (!choice) return;
    node.ensureAnimations().values.add(choice->animation, choice->start, from, to, now());
    list(node);
}

void AnimationEngine::layoutDone(Node& root) {
    // Frames animate where an animation governs the change that moved them.
    auto visit = [this](auto& self, Node& node) -> void {
        if (!node.isTransparent()) {
            const Rect& frame = node.frame();
            // A first layout has nothing to move from and is only recorded below.
            if (node.hasPreviousLayout && !(frame == node.previousLayoutFrame)) {
                if (auto choice = animationFor(node)) {
                    // Deltas are taken between layout frames, not shown ones. If x is halfway from
                    // 0 to 100 when the layout moves to 200, the old animator carries -50 and the
                    // new one -100, so the view still shows at 50.
                    node.ensureAnimations().frame.add(choice->animation, choice->start, frameData(node.previousLayoutFrame),
                                                      frameData(frame), now());
                    list(node);
                }
            }
            // Recorded without an animation too, so the next change is measured from this layout.
            node.previousLayoutFrame = frame;
            node.hasPreviousLayout = true;
        }
        for (auto& child : node.children()) self(self, *child);
    };
    visit(visit, root);
}

void AnimationEngine::inserted(Node& parent, Node& child) {
    // Asked of the parent, so animation modifiers inside the inserted subtree do not govern its
    // own entrance.
    auto choice = animationFor(parent);
    if (!choice) return;
    TransitionTarget target = transitionTarget(child);
    if (target.drawsNothing) return;
    auto effects = target.modifier ? target.modifier->transition.insertion() : AnyTransition::opacity().insertion();
    if (effects.empty()) return;
    NodeAnimations& a = target.node->ensureAnimations();
    a.effects = std::move(effects);
    a.removing = false;
    // The model phase is 1 once the view is in, so the animator carries -1 and brings it up from
    // 0.
    a.phase.add(choice->animation, choice->start, scalar(0), scalar(1), now());
    list(*target.node);
}

// On true the child has been moved into a ghost and the caller's pointer is null; on false the
// child is untouched and still the caller's.
bool AnimationEngine::removed(Node& parent, std::unique_ptr<Node>& child, std::size_t position) {
    auto choice = animationFor(parent);
    if (!choice) return false;
    TransitionTarget target = transitionTarget(*child);
    if (target.drawsNothing) return false;
    detach(*child, graph_);
    NodeAnimations& a = target.node->ensureAnimations();
    a.effects = target.modifier ? target.modifier->transition.removal() : AnyTransition::opacity().removal();
    a.removing = true;
    a.phase.add(choice->animation, choice->start, scalar(1), scalar(0), now());
    // Both nodes are listed: the target so that prune ends its phase, and the parent because prune
    // finds ghosts through it.
    list(*target.node);
    // The target pointer stays valid because moving the unique_ptr does not move the nodes, and
    // the ghost owns the whole subtree.
    parent.ensureAnimations().ghosts.push_back(Ghost{std::move(child), position, target.node});
    list(parent);
    return true;
}

// --- Bookkeeping --------------------------------------------------------------------------------------

void AnimationEngine::list(Node& node) {
    NodeAnimations& a = node.ensureAnimations();
    // The flag keeps a node from being listed twice without a search.
    if (a.listed) return;
    a.listed = true;
    animating_.push_back(&node);
}

// The list holds raw pointers, so this must run while the node is still alive, or prune would
// follow a dangling one.
void AnimationEngine::nodeDestroyed(Node& node) {
    if (NodeAnimations* a = node.animations(); a && a->listed) {
        a->listed = false;
        std::erase(animating_, &node);
    }
}

void AnimationEngine::prune() {
    const TimePoint at = now();
    for (Node* n : animating_) {
        NodeAnimations& a = *n->animations();
        a.values.dropFinished(at);
        a.frame.dropFinished(at);
        a.phase.dropFinished(at);
        // A leaving view keeps its effects, because it must stay drawn in its final state until it
        // is destroyed.
        if (a.phase.empty() && !a.removing) a.effects.clear();
    }
    // Removed views whose transition ended go; they are destroyed after the walk over the list.
    std::vector<std::unique_ptr<Node>> gone;
    // A second pass, since a ghost's target may stand later in the list than its parent and its
    // phase must be pruned first.
    for (Node* n : animating_) {
        auto& ghosts = n->animations()->ghosts;
        for (auto& g : ghosts) {
            // Moving the node out leaves null, which marks the ghost for the erase below.
            if (g.target->animations()->phase.empty()) gone.push_back(std::move(g.node));
        }
        std::erase_if(ghosts, [](const Ghost& g) { return !g.node; });
    }
    gone.clear();
    // Follows the destruction because every pointer left is read here, so nodeDestroyed must have
    // taken out the nodes that went. Parents that just lost their last ghost can leave in the same
    // call.
    std::erase_if(animating_, [](Node* n) {
        NodeAnimations& a = *n->animations();
        if (a.isAnimating()) return false;
        a.listed = false;
        return true;
    });
}

// --- What is shown ------------------------------------------------------------------------------------

AnimatableData AnimationEngine::presentedValues(const Node& node) const {
    AnimatableData model(node.environment().colorScheme());
    if (const auto* p = node.primitive()) p->animatableValues(model);
    const NodeAnimations* a = node.animations();
    return a ? a->values.present(model, now()) : model;
}

Rect AnimationEngine::presentedFrame(const Node& node) const {
    const NodeAnimations* a = node.animations();
    if (!a || a->frame.empty()) return node.frame();
    return frameOf(a->frame.present(frameData(node.frame()), now()));
}

namespace ui_detail {

void recordAnimated(DisplayListBuilder& builder, Node& node, NodeAnimations& a) {
    // One time for frame, phase and values keeps them in step within a picture.
    const TimePoint at = builder.time();
    const Rect layoutFrame = node.frame();
    // The node holds its presented frame only while it is recorded; the last line puts the layout
    // frame back.
    if (!a.frame.empty()) node.placeFrameOnly(frameOf(a.frame.present(frameData(layoutFrame), at)));

    AffineTransform transform = AffineTransform::identity();
    double opacity = 1;
    if (!a.effects.empty()) {
        double phase = a.phase.present(scalar(a.removing ? 0 : 1), at).at(0);
        AnyTransition::apply(a.effects, phase, node.frame(), transform, opacity);
    }
    std::shared_ptr<const Primitive> shown;
    if (!a.values.empty()) {
        if (const auto* p = node.primitive()) {
            AnimatableData model(node.environment().colorScheme());
            p->animatableValues(model);
            // The values go into a separate primitive passed to recordNode, and the node's own one
            // keeps the model values.
            shown = p->withAnimatableValues(a.values.present(model, at));
        }
    }

    // A view going through a transition is the same view scaled, moved or faded: it may be drawn
    // from a picture of it in place.
    const bool moved = !a.effects.empty() || !(transform == AffineTransform::identity());
    if (!a.effects.empty()) {
        builder.pushMotion(transform, AffineTransform::identity(), &node);
    } else if (moved) {
        builder.pushTransform(transform);
    }
    // Opened inside the motion, so it has to be popped before it.
    if (opacity < 1) builder.pushLayer(opacity);
    builder.recordNode(node, shown.get());
    if (opacity < 1) builder.pop();
    if (moved) builder.pop();
    // If the presented frame stayed, layoutDone could take it for a layout change and animate it.
    if (!a.frame.empty()) node.placeFrameOnly(layoutFrame);
}

void recordWithForeground(Node& node, DisplayListBuilder& builder, std::optional<Color> color) {
    // The setter returns the colour it replaces, which is put back so that later siblings do not
    // inherit this one.
    auto outer = builder.setForegroundColor(color);
    builder.recordChildren(node);
    builder.setForegroundColor(outer);
}

void recordChildrenWithGhosts(DisplayListBuilder& builder, Node& node) {
    // The node must already have its animation state; it is read without a check.
    const auto& ghosts = node.animations()->ghosts;
    auto drawGhostsAt = [&](std::size_t position, bool andAfter) {
        for (const auto& g : ghosts) {
            if (g.position == position || (andAfter && g.position > position)) {
                builder.beginGhost();
                builder.record(*g.node);
                builder.endGhost();
            }
        }
    };
    const auto& children = node.children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Ghosts come before the child now at their old position, and so lie beneath it where they
        // overlap.
        drawGhostsAt(i, false);
        builder.record(*children[i]);
    }
    // Ghosts can have positions past the current end: with one child left and ghosts at 1 and 2,
    // the first matches the size and the second is greater, and both are drawn here.
    drawGhostsAt(children.size(), true);
}

}  // namespace ui_detail

}  // namespace platform
