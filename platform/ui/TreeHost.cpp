/*
 * Takes one view graph through update, record and draw. record brings the graph up to date,
 * refills the single display list and notes the nodes drawn, which hitTest then searches. The
 * render calls compare that list with a copy of the one last shown and redraw the region that
 * differs; the host's own bitmaps and a caller's canvas each have their own copy. Moves and lifts
 * update the tree before and after they are dispatched, so they meet the current tree and their
 * effects are in place on return.
 */
#include "platform/ui/TreeHost.hpp"

#include "platform/graphics/Canvas.hpp"
#include "platform/ui/DisplayListDiff.hpp"
#include "platform/ui/HitTesting.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeDump.hpp"
#include "platform/ui/detail/AccessibilityIdentifierModifier.hpp"
#include "platform/ui/detail/AccessibilityLabelModifier.hpp"

namespace platform {

TreeHost::TreeHost(AnyView root, Size size, double scale, EdgeInsets safeArea)
    : graph_(std::move(root)), scale_(scale) {
    graph_.setSize(size, safeArea);
}

void TreeHost::update() { graph_.update(); }

std::string TreeHost::dump() {
    update();
    return dumpTree(graph_.root());
}

const DisplayList& TreeHost::record() {
    // While the hold stands and nothing has changed, the same list is returned without an update.
    // The first difference marks the hold broken, and from then on each call records afresh until
    // the release, which reports false.
    if (held_ && !heldBroken_) {
        if (!graph_.needsUpdate() && graph_.size() == heldSize_ && graph_.safeArea() == heldSafeArea_) return list_;
        heldBroken_ = true;
    }
    update();
    list_.clear();
    DisplayListBuilder builder(list_);
    builder.record(graph_.root());
    drawn_ = builder.drawnNodes();
    drawnTokens_.clear();
    // Entry i belongs to drawn_[i]. The node pointers don't own their nodes, so hitTest checks the
    // token before it follows the pointer.
    for (Node* n : drawn_) drawnTokens_.push_back(n->token());
    return list_;
}

const DisplayList& TreeHost::holdRecording() {
    // An earlier hold is dropped first; otherwise record could return the old held list instead of
    // a new one.
    held_ = false;
    record();
    held_ = true;
    heldBroken_ = false;
    heldSize_ = graph_.size();
    heldSafeArea_ = graph_.safeArea();
    return list_;
}

bool TreeHost::releaseRecording() {
    bool kept = held_ && !heldBroken_;
    held_ = false;
    heldBroken_ = false;
    return kept;
}

DamageRegion TreeHost::damageSince(const DisplayList* shown, const Canvas& canvas) {
    DamageRegion damage(canvas.pixelWidth(), canvas.pixelHeight());
    const double s = canvas.scale();
    // The comparison works in pixels under a plain scale, so a canvas with any other transform is
    // drawn whole, as is one with nothing known on it.
    if (!shown || !(canvas.transformToPixels() == AffineTransform::scale(s, s))) {
        damage.addAll();
    } else {
        addDamage(*shown, list_, AffineTransform::scale(s, s), s, damage);
    }
    return damage;
}

void TreeHost::draw(Canvas& canvas, const DamageRegion& damage, bool blank) {
    // Stored before the early return, so an unchanged frame reports empty damage and not that of
    // the frame before.
    lastDamage_ = damage;
    if (damage.isEmpty()) return;
    canvas.save();
    // Clearing is needed only where old pixels could show through what is drawn over them.
    if (blank || renderer_.paintsEveryPixel(list_, canvas)) {
        damage.clip(canvas);  // transparent already, or painted over whole
    } else {
        damage.clipAndClear(canvas);
    }
    renderer_.render(list_, canvas);
    canvas.restore();
}

Bitmap TreeHost::render() {
    record();
    // New buffers are made for the first frame and after a size change; the comparison further
    // down needs an earlier list of the same size.
    if (!frames_ || !frameShows_ || !(frameSize_ == graph_.size())) {
        frames_.emplace(graph_.size(), scale_);
        frameSize_ = graph_.size();
        DamageRegion all(frames_->pixelWidth(), frames_->pixelHeight());
        all.addAll();
        frameBitmap_ = frames_->draw(true, [&](Canvas& canvas) { draw(canvas, all, true); });  // transparent at first
        // A copy, since the next recording clears and refills list_.
        frameShows_ = list_;
        return frameBitmap_;
    }
    DamageRegion damage(frames_->pixelWidth(), frames_->pixelHeight());
    addDamage(*frameShows_, list_, AffineTransform::scale(scale_, scale_), scale_, damage);
    frameShows_ = list_;
    if (damage.isEmpty()) {
        // draw is not called on this path, so the empty damage is noted here.
        lastDamage_ = damage;
        return frameBitmap_;
    }
    // Let go of the last frame: unless a caller still holds it, the next is drawn over its pixels.
    frameBitmap_ = Bitmap();
    frameBitmap_ = frames_->draw(!damage.coversAll(), [&](Canvas& canvas) { draw(canvas, damage, false); });
    return frameBitmap_;
}

void TreeHost::renderInto(Canvas& canvas) {
    record();
    DamageRegion all(canvas.pixelWidth(), canvas.pixelHeight());
    all.addAll();
    // Not blank: the canvas may hold earlier pixels, which are cleared unless the list covers them
    // all.
    draw(canvas, all, false);
    canvasShows_ = list_;
    canvasWidth_ = canvas.pixelWidth();
    canvasHeight_ = canvas.pixelHeight();
    canvasScale_ = canvas.scale();
}

void TreeHost::renderChangesInto(Canvas& canvas) {
    record();
    // Only size and scale are compared, not which canvas it is, so the caller must pass the one
    // drawn into last.
    bool kept = canvasShows_ && canvas.pixelWidth() == canvasWidth_ && canvas.pixelHeight() == canvasHeight_ &&
                canvas.scale() == canvasScale_;
    draw(canvas, damageSince(kept ? &*canvasShows_ : nullptr, canvas), false);
    canvasShows_ = list_;
    canvasWidth_ = canvas.pixelWidth();
    canvasHeight_ = canvas.pixelHeight();
    canvasScale_ = canvas.scale();
}

namespace {
// Parents are tested before their children, and children in order. With firstOnly, a non-empty
// `out` ends the search, so it must start empty.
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

Node* TreeHost::find(const std::function<bool(Node&)>& match) {
    update();
    std::vector<Node*> out;
    collect(graph_.root(), match, out, true);
    return out.empty() ? nullptr : out.front();
}

std::vector<Node*> TreeHost::findAll(const std::function<bool(Node&)>& match) {
    update();
    std::vector<Node*> out;
    collect(graph_.root(), match, out, false);
    return out;
}

Node* TreeHost::findText(const std::string& shown) {
    return find([&](Node& n) {
        const auto* text = n.view().as<Text>();
        // The text is compared as shown in the node's own environment, not as it was written in
        // the view.
        return text && text->displayedString(n.environment()) == shown;
    });
}

Node* TreeHost::findName(const std::string& name) {
    return find([&](Node& n) { return n.name() == name; });
}

Node* TreeHost::findIdentifier(const std::string& identifier) {
    return find([&](Node& n) {
        const auto* m = n.view().as<AccessibilityIdentifierModifier>();
        return m && m->identifier == identifier;
    });
}

Node* TreeHost::findAccessibilityLabel(const std::string& label) {
    return find([&](Node& n) {
        const auto* m = n.view().as<AccessibilityLabelModifier>();
        return m && m->label.string() == label;
    });
}

Node* TreeHost::hitTest(Point point) {
    record();
    // Goes from the last node drawn to the first, because later drawing lies in front. With three
    // nodes it visits 2, 1, 0; with none the loop doesn't run.
    for (std::size_t i = drawn_.size(); i-- > 0;) {
        if (drawnTokens_[i].expired()) continue;
        if (drawnContentHits(*drawn_[i], point)) return drawn_[i];
    }
    return nullptr;
}

void TreeHost::touchDown(Point point) {
    // The held touch goes first: what its cancel changes is in the tree the new one is tested against.
    if (touches_.isTracking()) touches_.touchCancel();
    touchDown(point, hitTest(point));
}

void TreeHost::touchDown(Point point, Node* hit) {
    if (touches_.isTracking()) {
        touches_.touchCancel();
        // The cancel may have run handlers that changed state, so `hit` could be out of date.
        // hitTest records, and so updates, before it looks again.
        if (graph_.needsUpdate()) hit = hitTest(point);
    }
    touches_.touchDown(point, hit);
    update();
}

void TreeHost::touchMove(Point point) {
    update();
    touches_.touchMove(point);
    update();
}

bool TreeHost::touchUp(Point point) {
    update();
    // The result is kept across the update that applies what the gesture changed.
    bool recognized = touches_.touchUp(point);
    update();
    return recognized;
}

void TreeHost::touchCancel() {
    touches_.touchCancel();
    update();
}

bool TreeHost::tap(Point point) {
    touchDown(point);
    return touchUp(point);
}

bool TreeHost::tap(Node& node) {
    update();
    // The frame is where layout put the node, and the transform moves its centre to where it is
    // drawn: a 100x40 frame at (10,20) has its centre at (60,40), and a shift by (5,0) puts the
    // tap at (65,40).
    return tap(node.frame().center().applying(node.drawTransform));
}

}  // namespace platform
