/*
 * Keeps a tree of nodes in step with a root view, an environment and a screen size. Setters and
 * invalidated nodes record what changed and ask the host for an update; update() then works in
 * rounds: the root, dirty nodes from the top down, layout, and last the queued events. What those
 * events change is picked up by the next round. The free functions at the end let state changes
 * and published values reach a node through its token, and do nothing once the token leads to no
 * node.
 */
#include "platform/ui/ViewGraph.hpp"

#include "platform/dispatch/DispatchQueue.hpp"

#include <algorithm>
#include <cmath>
#include "platform/ui/detail/ModifierSupport.hpp"
#include "platform/ui/detail/ReceiveHandler.hpp"

namespace platform {

ViewGraph::ViewGraph(AnyView root, EnvironmentValues environment)
    : rootView_(std::move(root)), environment_(std::move(environment)) {
    root_ = std::make_unique<Node>(*this, nullptr, ChildKey{0, rootView_.type(), 0});
    // The root node is still empty here: the first update() fills it from rootView_ and mounts it.
    rootChanged_ = true;
}

// The flag goes down first, so an update block already posted to the main queue finds it false and
// returns. The tree is reset by hand because animations_ is declared after root_ and would
// otherwise be destroyed before the nodes that still report to it.
ViewGraph::~ViewGraph() {
    *alive_ = false;
    // Nodes unregister themselves while the graph is still whole.
    root_.reset();
}

void ViewGraph::setRootView(AnyView root) {
    rootView_ = std::move(root);
    rootChanged_ = true;
    if (requestUpdate_) requestUpdate_();
}

void ViewGraph::setEnvironment(EnvironmentValues environment) {
    environment_ = std::move(environment);
    rootChanged_ = true;
    if (requestUpdate_) requestUpdate_();
}

void ViewGraph::setSize(Size size, EdgeInsets safeArea) {
    // An unchanged size costs no layout. sizeChanged_ starts true, so the first update() lays out
    // even if this is never called.
    if (size == size_ && safeArea == safeArea_) return;
    size_ = size;
    safeArea_ = safeArea;
    sizeChanged_ = true;
    if (requestUpdate_) requestUpdate_();
}

// Replaces any handler set before. Installing it posts nothing: changes already pending wait for
// the next request or a direct update().
void ViewGraph::updateOnMainQueue(std::function<void()> afterUpdate) {
    std::weak_ptr<bool> alive = alive_;
    requestUpdate_ = [this, alive, afterUpdate = std::move(afterUpdate)] {
        if (updatePosted_) return;
        updatePosted_ = true;
        DispatchQueue::main().async([this, alive, afterUpdate] {
            auto live = alive.lock();
            if (!live || !*live) return;
            // Lowered before update(), so that a request made from here on posts a new block
            // instead of being swallowed.
            updatePosted_ = false;
            update();
            if (afterUpdate) afterUpdate();
        });
    };
}

bool ViewGraph::needsUpdate() const {
    return rootChanged_ || sizeChanged_ || !dirty_.empty() || !events_.empty() || !root_->layoutIsValid();
}

void ViewGraph::markNeedsUpdate(Node& node) {
    dirty_.push_back(&node);
    // During an update no request is needed: the running loop looks at dirty_ again before it
    // ends.
    if (requestUpdate_ && !updating_) requestUpdate_();
}

void ViewGraph::markClean(Node& node) {
    auto it = std::find(dirty_.begin(), dirty_.end(), &node);
    if (it != dirty_.end()) dirty_.erase(it);
}

// Both dirty_ and the animations refer to nodes by address, so a node must be dropped from them
// before its memory goes.
void ViewGraph::nodeDestroyed(Node& node) {
    markClean(node);
    animations_.nodeDestroyed(node);
}

void ViewGraph::queueEvent(Closure<void()> event) { events_.push_back(std::move(event)); }

void ViewGraph::update() {
    // An event or action that calls update() from inside one returns at once; the outer loop does
    // its work.
    if (updating_) return;
    updating_ = true;
    if (animations_.isAnimating()) animations_.prune();
    // Lifecycle events may change state again; a view that keeps doing so forever is cut off.
    for (int round = 0; round < 64; ++round) {
        bool worked = false;
        animations_.beginRound();
        animations_.setReconciling(true);
        if (rootChanged_) {
            rootChanged_ = false;
            // A root of another type cannot be updated in place: the old tree is unmounted while
            // its nodes still exist, then replaced.
            if (root_->key().type != rootView_.type()) {
                root_->unmountTree();
                root_ = std::make_unique<Node>(*this, nullptr, ChildKey{0, rootView_.type(), 0});
            }
            // Read before the update, since a new tree is first filled with its children and only
            // then mounted.
            bool first = !root_->isMounted();
            root_->update(rootView_, environment_);
            if (first) root_->mountTree();
            worked = true;
        }
        while (!dirty_.empty()) {
            // The shallowest node goes first, because evaluating a parent may update or destroy
            // nodes below it. With depths 3, 1 and 2 waiting, the node at 1 is taken, and the
            // minimum is searched afresh each time as dirty_ may have changed.
            auto it = std::min_element(dirty_.begin(), dirty_.end(),
                                       [](Node* a, Node* b) { return a->depth() < b->depth(); });
            Node* node = *it;
            dirty_.erase(it);
            // A node brought up to date meanwhile, say through its parent, is skipped.
            if (node->needsUpdate()) node->evaluate();
            worked = true;
        }
        if (sizeChanged_ || !root_->layoutIsValid()) {
            layoutIfNeeded();
            worked = true;
        }
        animations_.setReconciling(false);
        if (!events_.empty()) {
            runEvents();
            worked = true;
        }
        // A round that did anything is followed by another; the loop ends at the first round that
        // finds nothing to do.
        if (!worked) break;
    }
    updating_ = false;
}

namespace {
// Gives each transparent node with layout children the union of their frames. Children are handled
// first, so nested transparent nodes already have their final frames when the parent reads them.
// Kids at x 0 to 10 and 20 to 30 give a frame from 0 to 30.
void fixTransparentFrames(Node& node) {
    for (auto& child : node.children()) fixTransparentFrames(*child);
    if (!node.isTransparent()) return;
    auto& kids = node.layoutChildren();
    if (kids.empty()) return;
    Rect r = kids.front()->frame();
    for (std::size_t i = 1; i < kids.size(); ++i) r = r.unionWith(kids[i]->frame());
    node.placeFrameOnly(r);
}
}  // namespace

void ViewGraph::layoutIfNeeded() {
    sizeChanged_ = false;
    ++layouts_;
    // Insets larger than the screen give an empty area, not a negative size.
    Rect safe{safeArea_.leading, safeArea_.top, std::max(0.0, size_.width - safeArea_.leading - safeArea_.trailing),
              std::max(0.0, size_.height - safeArea_.top - safeArea_.bottom)};
    // The root is centred in the safe area at the size it chooses, as a child of the screen.
    Size chosen = root_->sizeThatFits(ProposedSize::of(safe.size));
    Rect frame(Alignment::center().place(chosen, safe), chosen);
    constexpr double eps = 1e-6;
    // The root is told of an inset only at edges where it touches the safe area. On a 400 by 800
    // screen with a top inset of 50 and a bottom one of 30, the safe height is 720: a root that
    // high gets both insets, a centred one 100 high gets neither. The tolerance absorbs rounding
    // from the centring.
    root_->safeAreaInsets = EdgeInsets{std::abs(frame.minY() - safe.minY()) < eps ? safeArea_.top : 0,
                                       std::abs(frame.minX() - safe.minX()) < eps ? safeArea_.leading : 0,
                                       std::abs(frame.maxY() - safe.maxY()) < eps ? safeArea_.bottom : 0,
                                       std::abs(frame.maxX() - safe.maxX()) < eps ? safeArea_.trailing : 0};
    root_->place(frame);
    fixTransparentFrames(*root_);
    animations_.layoutDone(*root_);
}

void ViewGraph::runEvents() {
    // The batch is taken out first, so an event that queues another appends to events_ without
    // disturbing this loop; the new one runs in the next round.
    auto events = std::move(events_);
    events_.clear();
    for (auto& e : events) e();
}

}  // namespace platform

namespace platform {
void queueLifecycleEvent(Node& node, Closure<void()> event) { node.graph().queueEvent(std::move(event)); }
}  // namespace platform

namespace platform::ui_detail {
void stateChanged(const std::shared_ptr<NodeToken>& token) {
    if (token && token->node) token->node->setNeedsUpdate();
}

// To be called before the value changes, so the animations hear of the node ahead of its
// invalidation by stateChanged().
void stateWillChange(const std::shared_ptr<NodeToken>& token) {
    if (token && token->node) token->node->graph().animations().willInvalidate(*token->node);
}
}  // namespace platform::ui_detail

namespace platform::ui_detail {
namespace {
struct ReceiveSubscription {
    std::optional<PublisherIdentity> identity;
    std::shared_ptr<const void> publisher;
    AnyCancellable cancellable;
};
}  // namespace

Closure<void(ReceivedCall)> receiver(Node& node) {
    std::weak_ptr<NodeToken> weak = node.token();
    return [weak](ReceivedCall call) {
        auto token = weak.lock();
        if (!token || !token->node) return;
        Node& target = *token->node;
        if (target.graph().isUpdating()) {
            // Values delivered while the tree is being updated (a publisher's current value at
            // subscription) reach the action once the update is done.
            target.graph().queueEvent([weak, call] {
                // The node may have gone between queueing and running, so the token is checked
                // again.
                auto t = weak.lock();
                if (t && t->node) call(t->node->storage());
            });
        } else {
            call(target.storage());
        }
    };
}

// Replaces the cancellable before the publisher, so the earlier publisher is still held while its
// subscription is replaced.
void keepSubscription(Node& node, const PublisherIdentity& identity, std::shared_ptr<const void> publisher,
                      AnyCancellable subscription) {
    auto& kept = node.primitiveState<ReceiveSubscription>();
    kept.cancellable = std::move(subscription);
    kept.identity = identity;
    kept.publisher = std::move(publisher);
}

void releaseSubscription(Node& node) {
    auto& kept = node.primitiveState<ReceiveSubscription>();
    // The subscription ends before its publisher goes.
    kept.cancellable = AnyCancellable();
    kept.identity.reset();
    kept.publisher.reset();
}

// True for a mounted node that has no subscription yet or one to a different publisher; an
// unmounted node is not to subscribe.
bool needsSubscriptionTo(Node& node, const PublisherIdentity& identity) {
    if (!node.isMounted()) return false;
    const auto& kept = node.primitiveState<ReceiveSubscription>();
    return !kept.identity || !(*kept.identity == identity);
}
}  // namespace platform::ui_detail
