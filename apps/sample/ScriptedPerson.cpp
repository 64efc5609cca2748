#include "apps/sample/ScriptedPerson.hpp"

#include <typeinfo>

#include "apps/sample/HostedTrees.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/HostingController.hpp"
#include "ui/Components/Buttons/CloseButton.hpp"

namespace ovrix::sample {

using namespace platform;

namespace {

const Node* enclosingButton(const Node* node) {
    for (; node; node = node->parent()) {
        if (node->view().type() == typeid(Button)) return node;
    }
    return nullptr;
}

Node* firstButtonIn(Node& node) {
    if (node.view().type() == typeid(Button)) return &node;
    for (const auto& child : node.children()) {
        if (Node* button = firstButtonIn(*child)) return button;
    }
    return nullptr;
}

// Where a button holding `node` (or `node` itself) is drawn in the window, when a touch there
// reaches that button.
std::optional<Point> pressablePoint(Window& window, HostingView& hosting, Node& node) {
    const Node* button = enclosingButton(&node);
    if (!button) return std::nullopt;
    const Point local = node.frame().center().applying(node.drawTransform);
    const Point inWindow = local + hosting.originIn(&window);
    if (window.hitTest(inWindow) != &hosting) return std::nullopt;
    if (enclosingButton(hosting.host().hitTest(local)) != button) return std::nullopt;
    return inWindow;
}

double secondsBetween(TimePoint from, TimePoint to) { return secondsOf(to - from); }

}  // namespace

ScriptedPerson::ScriptedPerson(Window& window, std::vector<std::string> buttonTexts, double reactionTime,
                               std::function<void(const std::string&)> report)
    : window_(window), texts_(std::move(buttonTexts)), reactionTime_(reactionTime), report_(std::move(report)) {}

bool ScriptedPerson::look() {
    const TimePoint now = Clock::current()->now();
    if (lastPress_ && secondsBetween(*lastPress_, now) < reactionTime_) return false;
    const std::vector<HostingView*> trees = hostedTrees(window_);
    for (auto tree = trees.rbegin(); tree != trees.rend(); ++tree) {
        for (const auto& text : texts_) {
            Node* node = (*tree)->host().findText(text);
            if (!node) continue;
            const auto point = pressablePoint(window_, **tree, *node);
            if (!point) continue;
            if (!sighting_ || sighting_->text != text) sighting_ = Sighting{text, now};
            return secondsBetween(sighting_->since, now) >= reactionTime_ && press(*point, "\"" + text + "\"");
        }
    }
    sighting_.reset();
    return false;
}

bool ScriptedPerson::giveUp() {
    for (HostingView* tree : hostedTrees(window_)) {
        Node* close = tree->host().findType<CloseButton>();
        Node* button = close ? firstButtonIn(*close) : nullptr;
        if (!button) continue;
        const auto point = pressablePoint(window_, *tree, *button);
        return point && press(*point, "the close button");
    }
    return false;
}

bool ScriptedPerson::press(const Point& point, const std::string& what) {
    window_.sendTouch(Window::TouchPhase::began, point);
    window_.sendTouch(Window::TouchPhase::ended, point);
    lastPress_ = Clock::current()->now();
    sighting_.reset();
    if (report_) report_("  pressed " + what);
    return true;
}

}  // namespace ovrix::sample
