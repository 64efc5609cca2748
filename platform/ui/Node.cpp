/*
 * Keeps a tree of nodes matched to the view values handed to it, and lays that tree out. update()
 * stores a new value and, unless a composite has nothing to redo, goes on to reconcileChildren(),
 * which updates the children whose key still matches, makes the others and unmounts the leftovers.
 * A change climbs to the root through invalidateLayout(), dropping cached sizes and child lists.
 * Layout then works over layoutChildren(), which looks through transparent nodes: sizeThatFits()
 * measures and caches, place() sets frames and hands safe area insets down.
 */
#include "platform/ui/Node.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/AnimationEngine.hpp"
#include "platform/ui/ViewGraph.hpp"

namespace platform {

namespace {
ChildKey keyFor(std::size_t position, const AnyView& view) {
    const auto& storage = view.storage();
    if (auto id = storage.explicitIdentity()) {
        // An explicit identity takes the largest index instead of its position, so the key stays
        // the same when the view moves from place 0 to place 3 among its siblings.
        return {std::numeric_limits<std::size_t>::max(), storage.type(), *id};
    }
    return {position, storage.type(), storage.branch()};
}
}  // namespace

Node::Node(ViewGraph& graph, Node* parent, ChildKey key)
    : graph_(graph), parent_(parent), key_(key), token_(std::make_shared<NodeToken>()) {
    token_->node = this;
    depth_ = parent ? parent->depth_ + 1 : 0;
}

Node::~Node() {
    // The token is shared and can outlive the node, so it is emptied first. Children go next, so
    // their nodeDestroyed() calls come before this node's.
    token_->node = nullptr;
    children_.clear();
    graph_.nodeDestroyed(*this);
    animations_.reset();
}

NodeAnimations& Node::ensureAnimations() {
    if (!animations_) animations_ = std::make_unique<NodeAnimations>();
    return *animations_;
}

bool Node::isTransparent() const {
    const auto* p = primitive();
    // A composite has no primitive and counts as transparent: layout goes straight to what its
    // body made.
    return p == nullptr || p->isTransparent();
}

void Node::setNeedsUpdate() {
    // Told on every call, even when the node is already marked; the graph hears of it once until
    // the flag is cleared.
    graph_.animations().willInvalidate(*this);
    if (needsUpdate_) return;
    needsUpdate_ = true;
    graph_.markNeedsUpdate(*this);
}

void Node::update(const AnyView& view, const EnvironmentValues& env) {
    bool envChanged = !env.isSameAs(environment_);
    if (view.storage().primitive() == nullptr) {
        bool same = view_.storagePointer() && view.type() == view_.type() &&
                    (view.storagePointer() == view_.storagePointer() || view.storage().equals(view_.storage()));
        if (mounted_ && same && !envChanged && !needsUpdate_) return;
        // evaluate() binds properties in the stored value, so the node works on its own clone, not
        // on the caller's.
        view_ = AnyView(view.storage().clone());
        environment_ = env;
        evaluate();
        return;
    }
    // Holds the old value past the assignment to view_, so that the primitive and the animations
    // can compare old with new.
    AnyView previous = view_;
    bool same = previous.storagePointer() && previous.type() == view.type() &&
                (view.storagePointer() == previous.storagePointer() || view.storage().equals(previous.storage()));
    view_ = view;
    environment_ = env;
    if (previous.storagePointer() && previous.type() == view.type()) {
        primitive()->update(*this, previous.storage());
        if (previous.storagePointer() != view.storagePointer()) {
            graph_.animations().valuesChanged(*this, *previous.storage().primitive(), *primitive());
        }
    }
    if (!same || envChanged) invalidateLayout();
    // Children are reconciled again even when this value is unchanged: composite children decide
    // for themselves whether to evaluate.
    if (same && !envChanged && mounted_) {
        // Neither value nor environment changed, so childEnvironment_ from the last evaluate()
        // still holds.
        std::vector<AnyView> views;
        primitive()->childrenFor(*this, views);
        if (needsUpdate_) graph_.animations().commit(*this);
        reconcileChildren(views, childEnvironment_);
        needsUpdate_ = false;
        return;
    }
    evaluate();
}

void Node::evaluate() {
    if (needsUpdate_) {
        // Cleared before the body runs: a setNeedsUpdate() during it marks the node again instead
        // of being lost.
        needsUpdate_ = false;
        graph_.markClean(*this);
        graph_.animations().commit(*this);
    }
    if (isComposite()) {
        storage().bindProperties(*this);
        graph_.countBodyEvaluation();
        AnyView body = storage().body();
        reconcileChildren({body}, environment_);
        return;
    }
    childEnvironment_ = primitive()->childEnvironment(environment_);
    std::vector<AnyView> views;
    primitive()->childrenFor(*this, views);
    reconcileChildren(views, childEnvironment_);
}

std::unique_ptr<Node> Node::makeChild(const AnyView& view, ChildKey key, const EnvironmentValues& env) {
    auto child = std::make_unique<Node>(graph_, this, key);
    // The whole subtree is built before it is mounted, so nodes inside it are not reported as
    // inserted one by one; only its top is.
    child->update(view, env);
    if (mounted_) child->mountTree();
    return child;
}

void Node::reconcileChildren(const std::vector<AnyView>& views, const EnvironmentValues& env) {
    bool changed = views.size() != children_.size();
    std::vector<std::unique_ptr<Node>> next;
    next.reserve(views.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
        ChildKey key = keyFor(i, views[i]);
        std::unique_ptr<Node> match;
        // Usually the child sits where it was; explicit identities may have moved.
        if (i < children_.size() && children_[i] && children_[i]->key_ == key) {
            match = std::move(children_[i]);
        } else {
            // With explicit identities A, B, C becoming C, A: C is found at 2, A at 0, and B is
            // left over. A match leaves a null behind, so a second view with the same key gets a
            // new node.
            for (auto& old : children_) {
                if (old && old->key_ == key) {
                    match = std::move(old);
                    changed = true;
                    break;
                }
            }
        }
        if (match) {
            match->update(views[i], env);
            next.push_back(std::move(match));
        } else {
            changed = true;
            next.push_back(makeChild(views[i], key, env));
            if (mounted_) graph_.animations().inserted(*this, *next.back());
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (auto& old = children_[i]) {
            changed = true;
            old->unmountTree();
            // Inside an animated change it stays drawn until its removal transition ends.
            if (mounted_) graph_.animations().removed(*this, old, i);
        }
    }
    children_ = std::move(next);
    if (changed) invalidateLayout();
}

void Node::mountTree() {
    if (mounted_) return;
    mounted_ = true;
    if (const auto* p = primitive()) p->mount(*this);
    for (auto& child : children_) child->mountTree();
}

void Node::unmountTree() {
    if (!mounted_) return;
    mounted_ = false;
    if (const auto* p = primitive()) p->unmount(*this);
    for (auto& child : children_) child->unmountTree();
}

// --- Layout ---------------------------------------------------------------------------------------

void Node::invalidateLayout() {
    // Goes up to the root, since each ancestor's size may rest on this one, and its flattened
    // child list may point at nodes that are gone.
    for (Node* n = this; n; n = n->parent_) {
        n->layoutValid_ = false;
        n->layoutChildrenValid_ = false;
        n->sizeCache_.clear();
    }
}

namespace {
void collectLayoutChildren(Node& node, std::vector<Node*>& out) {
    for (auto& child : node.children()) {
        if (child->isTransparent()) {
            collectLayoutChildren(*child, out);
        } else {
            out.push_back(child.get());
        }
    }
}
}  // namespace

const std::vector<Node*>& Node::layoutChildren() {
    if (!layoutChildrenValid_) {
        layoutChildren_.clear();
        collectLayoutChildren(*this, layoutChildren_);
        layoutChildrenValid_ = true;
    }
    return layoutChildren_;
}

Size Node::sizeThatFits(ProposedSize proposal) {
    for (const auto& [p, s] : sizeCache_) {
        if (p == proposal) return s;
    }
    Size result;
    const auto* p = primitive();
    if (p && !p->isTransparent()) {
        result = p->sizeThatFits(*this, proposal);
    } else {
        result = overlaySizeThatFits(proposal);
    }
    // At most eight proposals are kept; a ninth drops the one stored first, however recently it
    // was used.
    if (sizeCache_.size() >= 8) sizeCache_.erase(sizeCache_.begin());
    sizeCache_.emplace_back(proposal, result);
    return result;
}

void Node::place(const Rect& frame) {
    // Set before the children are placed: placeChild() compares their edges with it.
    frame_ = frame;
    layoutValid_ = true;
    const auto* p = primitive();
    if (p && !p->isTransparent()) {
        p->place(*this, frame);
    } else {
        placeOverlay(frame);
    }
}

void Node::placeChild(Node& child, const Rect& rect) {
    constexpr double eps = 1e-6;
    EdgeInsets s;
    // An inset passes on only where the child touches that edge. In a frame from 0 to 800 with a
    // top inset of 40, a child from 0 to 100 gets 40 at the top and nothing at the bottom. Set
    // before place(), as the child hands its own insets on from there.
    if (std::abs(rect.minY() - frame_.minY()) < eps) s.top = safeAreaInsets.top;
    if (std::abs(rect.minX() - frame_.minX()) < eps) s.leading = safeAreaInsets.leading;
    if (std::abs(rect.maxY() - frame_.maxY()) < eps) s.bottom = safeAreaInsets.bottom;
    if (std::abs(rect.maxX() - frame_.maxX()) < eps) s.trailing = safeAreaInsets.trailing;
    child.safeAreaInsets = s;
    child.place(rect);
}

Size Node::overlaySizeThatFits(ProposedSize proposal) {
    const auto& kids = layoutChildren();
    Size result;
    for (Node* child : kids) {
        Size s = child->sizeThatFits(proposal);
        // Width and height are taken separately: children of 100 × 20 and 40 × 50 give 100 × 50.
        result.width = std::max(result.width, s.width);
        result.height = std::max(result.height, s.height);
    }
    return result;
}

void Node::placeOverlay(const Rect& frame, Alignment alignment) {
    for (Node* child : layoutChildren()) {
        Size s = child->sizeThatFits(ProposedSize::of(frame.size));
        placeChild(*child, Rect(alignment.place(s, frame), s));
    }
}

// --- Primitive defaults ---------------------------------------------------------------------------

void Primitive::children(std::vector<AnyView>&) const {}

// Goes to the overlay helper, since node.sizeThatFits() would call back here without end.
Size Primitive::sizeThatFits(Node& node, ProposedSize proposal) const { return node.overlaySizeThatFits(proposal); }

void Primitive::place(Node& node, const Rect& frame) const { node.placeOverlay(frame); }

}  // namespace platform
