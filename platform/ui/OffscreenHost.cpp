/*
 * Drives a view graph without a window. Queries bring the graph up to date first, record() turns
 * its tree into a display list, and both ways of rendering replay that list into a canvas. Hit
 * testing records again and searches the nodes that were drawn. Touches go through the dispatcher,
 * which gets hitTest as its way to find a node, and an update follows each touch so that state
 * written by a handler is settled when the call returns.
 */
#include "platform/ui/OffscreenHost.hpp"

#include "platform/graphics/Canvas.hpp"
#include "platform/ui/HitTesting.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeDump.hpp"

namespace platform {

// The dispatcher's closure captures this host by address, so the host must stay in place while it
// receives touches.
OffscreenHost::OffscreenHost(AnyView root, Size size, double scale, EdgeInsets safeArea)
    : graph_(std::move(root)), scale_(scale), touches_([this](Point p) { return hitTest(p); }) {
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
    // Copying the clear colour replaces the pixels of the previous frame, where ordinary blending
    // of a transparent colour would leave them. Save and restore keep this mode away from the
    // renderer.
    canvas.setBlendMode(BlendMode::copy);
    canvas.fill(Path::rect(Rect(Point{}, canvas.size())), Color::clear());
    canvas.restore();
    renderer_.render(list_, canvas);
}

namespace {
// Visits a node before its children, so the first match is the outermost one on its branch.
// Without firstOnly the search also goes on below a match.
void collect(Node& node, const std::function<bool(Node&)>& match, std::vector<Node*>& out, bool firstOnly) {
    if (match(node)) {
        out.push_back(&node);
        if (firstOnly) return;
    }
    for (auto& child : node.children()) {
        collect(*child, match, out, firstOnly);
        // Ends the loops of the outer calls too once a deeper call has found its match.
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
    // Later nodes are drawn over earlier ones, so the search runs from the back of the list. With
    // three nodes i takes 2, 1 and 0, and an empty list is skipped without the unsigned index
    // wrapping.
    for (std::size_t i = drawn_.size(); i-- > 0;) {
        if (drawnTokens_[i].expired()) continue;
        if (drawnContentHits(*drawn_[i], point)) return drawn_[i];
    }
    return nullptr;
}

void OffscreenHost::touchDown(Point point) {
    touches_.touchDown(point);
    update();
}

void OffscreenHost::touchMove(Point point) {
    update();
    touches_.touchMove(point);
    update();
}

bool OffscreenHost::touchUp(Point point) {
    update();
    bool recognized = touches_.touchUp(point);
    update();
    return recognized;
}

void OffscreenHost::touchCancel() {
    touches_.touchCancel();
    update();
}

bool OffscreenHost::tap(Point point) {
    touchDown(point);
    return touchUp(point);
}

bool OffscreenHost::tap(Node& node) {
    update();
    return tap(node.frame().center().applying(node.drawTransform));
}

}  // namespace platform
