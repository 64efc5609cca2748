/*
 * Turns a touch on a button into its pressed look and its action. gestureFor() wraps the node's
 * token in a ButtonPress, whose recognizer follows the touch and sets the pressed state on the
 * node; childrenFor() reads that state back when it builds the styled label.
 */
#include "platform/ui/detail/ButtonPrimitive.hpp"

#include <memory>

#include "platform/ui/Node.hpp"

namespace platform {

namespace ui_detail {

namespace {

// A button's press, followed like any other gesture.
class ButtonPress : public GestureBody {
public:
    explicit ButtonPress(std::weak_ptr<NodeToken> node) : node(std::move(node)) {}
    std::unique_ptr<GestureRecognizer> makeRecognizer() const override;
    // Weak, so a press under way does not keep the token alive; nodeOf() gives null once it is
    // gone, and the press then changes nothing.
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
        // The pressed state is cleared and the phase settled before the action runs, and the node
        // is looked up afresh for the action.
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
        // A button that is gone counts as out of reach, so lifting the touch fails the press
        // instead of triggering it.
        if (!button) return false;
        const double m = ButtonPrimitive::pressMargin;
        const Size s = button->frame().size;
        // The sample is tested against a rectangle whose origin is the button's corner. For a 100
        // by 40 button and a margin of 20, it spans -20 to 120 across and -20 to 60 down.
        return Rect(-m, -m, s.width + 2 * m, s.height + 2 * m).contains(sample.local);
    }
    void fail(const GestureBody& latest) {
        phase_ = Phase::failed;
        setPressed(latest, false);
    }
};

std::unique_ptr<GestureRecognizer> ButtonPress::makeRecognizer() const { return std::make_unique<ButtonRecognizer>(); }

}  // namespace

void ButtonPrimitive::childrenFor(Node& node, std::vector<AnyView>& out) const {
    // Without a style in the environment, the default one makes the body from the same
    // configuration.
    auto style = node.environment().get<ButtonStyleKey>();
    ButtonStyleConfiguration configuration{label, isPressed(node)};
    if (style) {
        out.push_back(style->makeBody(configuration));
    } else {
        out.push_back(DefaultButtonStyle().makeBody(configuration));
    }
}

AnyGesture ButtonPrimitive::gestureFor(Node& node) const { return ButtonPress(node.token()); }

}  // namespace ui_detail

PLATFORM_UI_VALUE_HERE(Button, ui_detail::ButtonPrimitive);

}  // namespace platform
