#include "platform/ui/OffscreenHost.hpp"

#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeDump.hpp"

namespace platform {

OffscreenHost::OffscreenHost(AnyView root, Size size, double scale, EdgeInsets safeArea)
    : graph_(std::move(root)), scale_(scale) {
    graph_.setSize(size, safeArea);
}

void OffscreenHost::update() { graph_.update(); }

std::string OffscreenHost::dump() {
    update();
    return dumpTree(graph_.root());
}

const DisplayList& OffscreenHost::record() {
    update();
    list_.clear();
    DisplayListBuilder builder(list_);
    builder.record(graph_.root());
    drawn_ = builder.drawnNodes();
    drawnTokens_.clear();
    for (Node* n : drawn_) drawnTokens_.push_back(n->token());
    return list_;
}

Bitmap OffscreenHost::render() {
    record();
    Canvas canvas = Canvas::ofSize(graph_.size(), scale_);
    renderer_.render(list_, canvas);
    return canvas.makeBitmap();
}

void OffscreenHost::renderInto(Canvas& canvas) {
    record();
    canvas.save();
    canvas.setBlendMode(BlendMode::copy);
    canvas.fill(Path::rect(Rect(Point{}, canvas.size())), Color::clear());
    canvas.restore();
    renderer_.render(list_, canvas);
}

namespace {
void collect(Node& node, const std::function<bool(Node&)>& match, std::vector<Node*>& out, bool firstOnly) {
    if (match(node)) {
        out.push_back(&node);
        if (firstOnly) return;
    }
    for (auto& child : node.children()) {
        collect(*child, match, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}
}  // namespace

Node* OffscreenHost::find(const std::function<bool(Node&)>& match) {
    update();
    std::vector<Node*> out;
    collect(graph_.root(), match, out, true);
    return out.empty() ? nullptr : out.front();
}

std::vector<Node*> OffscreenHost::findAll(const std::function<bool(Node&)>& match) {
    update();
    std::vector<Node*> out;
    collect(graph_.root(), match, out, false);
    return out;
}

Node* OffscreenHost::findText(const std::string& shown) {
    return find([&](Node& n) {
        const auto* text = n.view().as<Text>();
        return text && text->displayedString(n.environment()) == shown;
    });
}

Node* OffscreenHost::findName(const std::string& name) {
    return find([&](Node& n) { return n.name() == name; });
}

Node* OffscreenHost::findIdentifier(const std::string& identifier) {
    return find([&](Node& n) {
        const auto* m = n.view().as<AccessibilityIdentifierModifier>();
        return m && m->identifier == identifier;
    });
}

Node* OffscreenHost::hitTest(Point point) {
    record();
    for (std::size_t i = drawn_.size(); i-- > 0;) {
        if (drawnTokens_[i].expired()) continue;
        Node* node = drawn_[i];
        const auto* p = node->primitive();
        if (!p || !node->environment().allowsHitTesting()) continue;
        auto inverse = node->drawTransform.inverted();
        if (!inverse) continue;
        if (p->hitsContent(*node, point.applying(*inverse))) return node;
    }
    return nullptr;
}

// The innermost enabled button or tap handler around the hit view.
Node* OffscreenHost::handlerFor(Node* hit) {
    for (Node* n = hit; n; n = n->parent()) {
        if (n->view().as<Button>() || n->view().as<TapGestureModifier>()) {
            return n->environment().isEnabled() ? n : nullptr;
        }
    }
    return nullptr;
}

void OffscreenHost::touchDown(Point point) {
    Node* handler = handlerFor(hitTest(point));
    pressed_.reset();
    if (!handler) return;
    pressed_ = handler->token();
    if (handler->view().as<Button>()) Button::setPressed(*handler, true);
    update();
}

void OffscreenHost::touchUp(Point point) {
    auto token = std::move(pressed_);
    pressed_.reset();
    if (!token || !token->node) return;
    Node* handler = token->node;
    bool inside = handlerFor(hitTest(point)) == handler;
    if (handler->view().as<Button>()) {
        Button::setPressed(*handler, false);
        if (inside) Button::trigger(*handler);
    } else if (const auto* tap = handler->view().as<TapGestureModifier>(); tap && inside && tap->action) {
        auto action = tap->action;
        action();
    }
    update();
}

bool OffscreenHost::tap(Point point) {
    touchDown(point);
    bool handled = pressed_ != nullptr;
    touchUp(point);
    return handled;
}

bool OffscreenHost::tap(Node& node) {
    update();
    return tap(node.frame().center().applying(node.drawTransform));
}

}  // namespace platform
