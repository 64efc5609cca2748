/*
 * Carries a touch from down to lift or cancel through the recognizers of the views under it.
 * touchDown builds one entry per willing gesture from the hit node up, hands on what the last
 * touch's recognizers remember, then starts them; touchMove and touchUp first drop entries whose
 * view is gone and then feed the rest until one wins. A lift and a cancel both end in finish,
 * which keeps the entries for the next touchDown.
 */
#include "platform/ui/TouchDispatcher.hpp"

#include <algorithm>

#include "platform/ui/Node.hpp"
#include "platform/ui/detail/GestureOwner.hpp"

namespace platform {

namespace {
// The node's view's part in touches, when it has one.
const GestureOwner* gestureOwnerOf(const Node& node) { return dynamic_cast<const GestureOwner*>(node.primitive()); }
}  // namespace

struct TouchDispatcher::Entry {
    std::weak_ptr<NodeToken> node;
    AnyGesture gesture;  // the value at touch-down, used once the node has no newer one
    std::unique_ptr<GestureRecognizer> recognizer;
    // Fixed for the whole touch, so a view that moves under the finger still gets its points in
    // one steady space.
    AffineTransform toLocal;  // root space → the node's layout space as drawn at touch-down
};

TouchDispatcher::TouchDispatcher() = default;

TouchDispatcher::~TouchDispatcher() = default;

// The gesture of the node's latest evaluation (its closures see the latest state). A copy: an action
// may replace the node's view value.
AnyGesture TouchDispatcher::latest(const Entry& entry) const {
    if (auto token = entry.node.lock(); token && token->node) {
        if (const auto* owner = gestureOwnerOf(*token->node)) {
            // The type must match because a recognizer may cast the body to its own gesture type,
            // as TapRecognizer does.
            if (AnyGesture now = owner->gestureFor(*token->node); now.type() == entry.gesture.type()) return now;
        }
    }
    return entry.gesture;
}

// A gesture whose view went away, or now holds another kind of gesture, loses the touch quietly:
// cancelled with the value it began with, so no closure of a removed view runs again.
void TouchDispatcher::dropOrphans() {
    for (auto& e : entries_) {
        if (!e.recognizer->isLive()) continue;
        auto token = e.node.lock();
        Node* node = token ? token->node : nullptr;
        bool same = false;
        if (node) {
            const auto* owner = gestureOwnerOf(*node);
            same = owner && owner->gestureFor(*node).type() == e.gesture.type();
        }
        if (!same) e.recognizer->cancelled(e.gesture.body());
    }
}

TouchSample TouchDispatcher::sampleFor(const Entry& entry, Point point) const {
    return {point.applying(entry.toLocal), point, Clock::current()->now()};
}

void TouchDispatcher::touchDown(Point point, Node* hit) {
    // touchCancel also moves the held entries to previous_, so this has to come before the clear.
    if (tracking_) touchCancel();
    entries_.clear();
    tracking_ = true;

    std::vector<Node*> path;  // innermost first
    for (Node* n = hit; n; n = n->parent()) path.push_back(n);
    std::vector<Entry> chain;  // outermost first
    auto add = [&](Node& node, AnyGesture gesture) {
        AffineTransform toLocal = AffineTransform::identity();
        // A transform without an inverse counts as identity. With identity and a frame at (20,
        // 30), a touch at (25, 40) becomes (5, 10) locally.
        if (auto inverse = node.drawTransform.inverted()) toLocal = *inverse;
        toLocal = toLocal.concatenating(AffineTransform::translation(-node.frame().origin.x, -node.frame().origin.y));
        auto recognizer = gesture.body().makeRecognizer();
        chain.push_back(Entry{node.token(), std::move(gesture), std::move(recognizer), toLocal});
    };
    bool subviewsEnabled = true;
    // Runs from the root down, so a mask that leaves out subviews shuts off the nodes after it.
    // The node's own gesture is added before its mask takes effect below.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        Node& node = **it;
        if (const auto* owner = gestureOwnerOf(node)) {
            const GestureMask mask = owner->gestureMask();
            if (subviewsEnabled && contains(mask, GestureMask::gesture) && node.environment().isEnabled()) add(node, owner->gestureFor(node));
            if (!contains(mask, GestureMask::subviews)) subviewsEnabled = false;
        }
    }
    std::reverse(chain.begin(), chain.end());
    entries_ = std::move(chain);

    // Has to come before began, which in a tap decides from the carried count whether the series
    // goes on.
    for (auto& entry : entries_) {
        auto token = entry.node.lock();
        for (const auto& old : previous_) {
            if (old.node.lock() == token && old.gesture.type() == entry.gesture.type()) entry.recognizer->carryFrom(*old.recognizer);
        }
    }
    previous_.clear();

    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto& e = entries_[i];
        e.recognizer->began(sampleFor(e, point), latest(e).body());
        if (e.recognizer->phase() == GestureRecognizer::Phase::active) {
            // Gestures further out are cancelled without having begun.
            cancelOthers(i);
            break;
        }
    }
}

void TouchDispatcher::touchMove(Point point) {
    if (!tracking_) return;
    dropOrphans();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto& e = entries_[i];
        if (!e.recognizer->isLive()) continue;
        const bool wasActive = e.recognizer->phase() == GestureRecognizer::Phase::active;
        e.recognizer->moved(sampleFor(e, point), latest(e).body());
        // Only the change to active cancels the others; a gesture that was active already did so.
        if (!wasActive && e.recognizer->phase() == GestureRecognizer::Phase::active) {
            cancelOthers(i);
            break;
        }
    }
}

bool TouchDispatcher::touchUp(Point point) {
    if (!tracking_) return false;
    dropOrphans();
    bool recognized = false;
    // Innermost first, so of two gestures that would both recognize this lift, the inner one fires
    // and the outer is cancelled.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto& e = entries_[i];
        if (!e.recognizer->isLive()) continue;
        e.recognizer->ended(sampleFor(e, point), latest(e).body());
        if (e.recognizer->phase() == GestureRecognizer::Phase::recognized) {
            recognized = true;
            cancelOthers(i);
            break;
        }
    }
    finish();
    return recognized;
}

void TouchDispatcher::touchCancel() {
    if (!tracking_) return;
    for (auto& e : entries_) {
        if (e.recognizer->isLive()) e.recognizer->cancelled(latest(e).body());
    }
    finish();
}

void TouchDispatcher::cancelOthers(std::size_t winner) {
    for (std::size_t j = 0; j < entries_.size(); ++j) {
        if (j != winner && entries_[j].recognizer->isLive()) entries_[j].recognizer->cancelled(latest(entries_[j]).body());
    }
}

void TouchDispatcher::finish() {
    tracking_ = false;
    // Kept for carryFrom at the next touch; clearing afterwards makes hasHandlers false.
    previous_ = std::move(entries_);
    entries_.clear();
}

}  // namespace platform
