#include "platform/ui/TouchDispatcher.hpp"

#include <algorithm>

#include "platform/ui/Button.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/detail/GestureModifier.hpp"

namespace platform {

namespace {
// A button's press, followed like a gesture.
class ButtonPress : public GestureBody {
public:
    explicit ButtonPress(std::weak_ptr<NodeToken> node) : node(std::move(node)) {}
    std::unique_ptr<GestureRecognizer> makeRecognizer() const override;
    std::weak_ptr<NodeToken> node;
};

class ButtonRecognizer : public GestureRecognizer {
public:
    void began(const TouchSample&, const GestureBody& latest) override { setPressed(latest, true); }

    void moved(const TouchSample& sample, const GestureBody& latest) override {
        if (!near(sample, latest)) fail(latest);
    }

    void ended(const TouchSample& sample, const GestureBody& latest) override {
        if (!near(sample, latest)) {
            fail(latest);
            return;
        }
        setPressed(latest, false);
        phase_ = Phase::recognized;
        if (Node* button = nodeOf(latest)) Button::trigger(*button);
    }

    void cancelled(const GestureBody& latest) override { fail(latest); }

private:
    static Node* nodeOf(const GestureBody& latest) {
        auto token = static_cast<const ButtonPress&>(latest).node.lock();
        return token ? token->node : nullptr;
    }
    static void setPressed(const GestureBody& latest, bool pressed) {
        if (Node* button = nodeOf(latest)) Button::setPressed(*button, pressed);
    }
    // Within reach of the button's frame as drawn when the touch began: a pressed style that shrinks
    // the label, or a finger that wobbles at its edge, does not end the press.
    static bool near(const TouchSample& sample, const GestureBody& latest) {
        Node* button = nodeOf(latest);
        if (!button) return false;
        const double m = TouchDispatcher::buttonPressMargin;
        const Size s = button->frame().size;
        return Rect(-m, -m, s.width + 2 * m, s.height + 2 * m).contains(sample.local);
    }
    void fail(const GestureBody& latest) {
        phase_ = Phase::failed;
        setPressed(latest, false);
    }
};

std::unique_ptr<GestureRecognizer> ButtonPress::makeRecognizer() const { return std::make_unique<ButtonRecognizer>(); }
}  // namespace

struct TouchDispatcher::Entry {
    std::weak_ptr<NodeToken> node;
    AnyGesture gesture;  // the value at touch-down, used once the node has no newer one
    std::unique_ptr<GestureRecognizer> recognizer;
    AffineTransform toLocal;  // root space → the node's layout space as drawn at touch-down
};

TouchDispatcher::TouchDispatcher(HitTest hitTest) : hitTest_(std::move(hitTest)) {}

TouchDispatcher::~TouchDispatcher() = default;

// The gesture of the node's latest evaluation (its closures see the latest state). A copy: an action
// may replace the node's view value.
AnyGesture TouchDispatcher::latest(const Entry& entry) const {
    if (auto token = entry.node.lock(); token && token->node) {
        if (const auto* m = token->node->view().as<GestureModifier>(); m && m->gesture.type() == entry.gesture.type()) {
            return m->gesture;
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
            const auto* m = node->view().as<GestureModifier>();
            same = m ? m->gesture.type() == e.gesture.type() : node->view().as<Button>() != nullptr;
        }
        if (!same) e.recognizer->cancelled(e.gesture.body());
    }
}

TouchSample TouchDispatcher::sampleFor(const Entry& entry, Point point) const {
    return {point.applying(entry.toLocal), point, Clock::current()->now()};
}

void TouchDispatcher::touchDown(Point point) {
    if (tracking_) touchCancel();
    entries_.clear();
    tracking_ = true;

    std::vector<Node*> path;  // innermost first
    for (Node* n = hitTest_(point); n; n = n->parent()) path.push_back(n);
    std::vector<Entry> chain;  // outermost first
    auto add = [&](Node& node, AnyGesture gesture) {
        AffineTransform toLocal = AffineTransform::identity();
        if (auto inverse = node.drawTransform.inverted()) toLocal = *inverse;
        toLocal = toLocal.concatenating(AffineTransform::translation(-node.frame().origin.x, -node.frame().origin.y));
        auto recognizer = gesture.body().makeRecognizer();
        chain.push_back(Entry{node.token(), std::move(gesture), std::move(recognizer), toLocal});
    };
    bool subviewsEnabled = true;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        Node& node = **it;
        if (const auto* m = node.view().as<GestureModifier>()) {
            if (subviewsEnabled && contains(m->mask, GestureMask::gesture) && node.environment().isEnabled()) add(node, m->gesture);
            if (!contains(m->mask, GestureMask::subviews)) subviewsEnabled = false;
        } else if (node.view().as<Button>()) {
            if (subviewsEnabled && node.environment().isEnabled()) add(node, ButtonPress(node.token()));
        }
    }
    std::reverse(chain.begin(), chain.end());
    entries_ = std::move(chain);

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
    previous_ = std::move(entries_);
    entries_.clear();
}

}  // namespace platform
