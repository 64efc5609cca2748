/*
 * Finds the texts a window shows by replaying the display lists its hosted trees recorded last.
 * Two walks go down the view tree, one collecting strings and one collecting strings with places,
 * and both pass an origin in window points and a visible area that clipping views shrink. Each
 * recorded list goes through walkTextsShown, which keeps a stack of drawing states that push items
 * add to and pop items take from, and reports the texts that pass the opacity and area tests. The
 * second walk also builds a small display list for each text from the levels open round it.
 */
#include "platform/ui/TextsOnScreen.hpp"

#include <algorithm>
#include <variant>

#include "platform/graphics/TextLayout.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Window.hpp"

namespace platform {

namespace {

using Kind = DisplayItem::Kind;

// A person reads a text once half of it shows, half opaque or more.
constexpr double kShownFraction = 0.5;
constexpr double kReadableOpacity = 0.5;

// Where and how the items of one level of a list are drawn.
struct Drawing {
    ProjectiveTransform toWindow;
    std::optional<Rect> visible;  // none: nothing drawn here can be seen
    double opacity = 1;
    std::size_t push = 0;  // the item that opened this level (none at the top)
};

// `first`, then `second` (row vectors: (x, y, 1) · m).
ProjectiveTransform followedBy(const ProjectiveTransform& first, const ProjectiveTransform& second) {
    // The translation sits in the last row, as row vectors need, so the product is first times
    // second. Moving by 10 and then scaling by 2 gives tx = 10 * 2 = 20; the other order would
    // give 10.
    const double m[3][3] = {{first.a, first.b, first.px}, {first.c, first.d, first.py}, {first.tx, first.ty, first.pw}};
    const double n[3][3] = {{second.a, second.b, second.px}, {second.c, second.d, second.py}, {second.tx, second.ty, second.pw}};
    double p[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) p[i][j] = m[i][0] * n[0][j] + m[i][1] * n[1][j] + m[i][2] * n[2][j];
    }
    ProjectiveTransform t;
    t.a = p[0][0], t.b = p[0][1], t.px = p[0][2];
    t.c = p[1][0], t.d = p[1][1], t.py = p[1][2];
    t.tx = p[2][0], t.ty = p[2][1], t.pw = p[2][2];
    return t;
}

// No area in common gives none, also when the rectangles only touch along an edge, and a none on
// either side stays none, so whatever is nested in an invisible level is invisible too.
std::optional<Rect> intersection(const std::optional<Rect>& a, const std::optional<Rect>& b) {
    if (!a || !b) return std::nullopt;
    const double x0 = std::max(a->minX(), b->minX()), x1 = std::min(a->maxX(), b->maxX());
    const double y0 = std::max(a->minY(), b->minY()), y1 = std::min(a->maxY(), b->maxY());
    if (!(x1 > x0 && y1 > y0)) return std::nullopt;
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

double area(const Rect& r) { return r.width() * r.height(); }

// Layers in these modes leave the colour of what they hold out of the picture.
bool erases(BlendMode mode) {
    switch (mode) {
        case BlendMode::clear:
        case BlendMode::destinationIn:
        case BlendMode::destinationOut:
        case BlendMode::destinationAtop: return true;
        default: return false;
    }
}

double alphaOf(const Paint& paint) {
    if (const auto* color = std::get_if<Color>(&paint)) return color->alpha;
    return 1;  // a gradient: taken as opaque
}

// Calls `shown(index, box, levels)` for each text item of `list` that counts, with its box in window points
// and the levels open round it.
template <class Shown>
void walkTextsShown(const DisplayList& list, const ProjectiveTransform& toWindow, const Rect& visible, Shown&& shown) {
    std::vector<Drawing> levels{{toWindow, visible, 1}};
    const auto& items = list.items();
    for (std::size_t index = 0; index < items.size(); ++index) {
        const DisplayItem& item = items[index];
        // Refers into levels, so a push_back may leave it dangling; each case copies it to inner
        // first and does not use it after the push.
        const Drawing& here = levels.back();
        switch (item.kind) {
            case Kind::pushTransform: {
                Drawing inner = here;
                inner.toWindow = followedBy(ProjectiveTransform(item.transform), here.toWindow);
                inner.push = index;
                levels.push_back(inner);
                break;
            }
            case Kind::pushClip: {
                Drawing inner = here;
                // The path lies in the space outside this level, which a clip does not change. Its
                // bounding box stands in for its shape, so a text in the cut-off corner of a round
                // clip still counts.
                inner.visible = intersection(here.visible, here.toWindow.imageBounds(item.path.boundingRect(), 0));
                inner.push = index;
                levels.push_back(inner);
                break;
            }
            case Kind::pushLayer: {
                Drawing inner = here;
                // Opacities multiply down the levels: 0.6 inside 0.8 gives 0.48, which hides even
                // an opaque text. Zero stays zero in whatever is nested deeper.
                inner.opacity = erases(item.blendMode) ? 0 : here.opacity * item.opacity;
                inner.push = index;
                levels.push_back(inner);
                break;
            }
            case Kind::pushProjection: {
                Drawing inner = here;
                inner.toWindow = followedBy(item.projection, here.toWindow);
                // Unlike a clip's path, the rectangle is in the space inside the projection, so
                // the new transform maps it.
                inner.visible = intersection(here.visible, inner.toWindow.imageBounds(item.rect, ProjectiveTransform::kMinimumDrawnW));
                inner.push = index;
                levels.push_back(inner);
                break;
            }
            case Kind::pushShadow:
            case Kind::pushMask: {
                // Changes nothing seen yet, but needs a level so that its pop does not close an
                // outer one.
                Drawing inner = here;
                inner.push = index;
                levels.push_back(inner);
                break;
            }
            // Alters the mask's level in place until its pop, which brings back the outer opacity.
            case Kind::maskContent: levels.back().opacity = 0; break;  // the mask's shape is not seen
            case Kind::pop:
                if (levels.size() > 1) levels.pop_back();
                break;
            case Kind::text: {
                if (!item.text || item.text->text().empty()) break;
                if (here.opacity * alphaOf(item.paint) < kReadableOpacity) break;
                const auto box = here.toWindow.imageBounds(Rect(item.origin, item.text->size()), ProjectiveTransform::kMinimumDrawnW);
                if (!box || !(area(*box) > 0)) break;
                const auto inside = intersection(box, here.visible);
                // A box of 100 by 20 needs 1000 of its 2000 in view: 50 across at full height
                // counts, 49 does not.
                if (inside && area(*inside) >= kShownFraction * area(*box)) shown(index, *box, levels);
                break;
            }
            default: break;
        }
    }
}

// The text item at `index` alone, opaque, under the transforms and clips of `levels`, after `toWindow`
// (a translation: hosted trees stand at an origin).
DisplayList glyphsAlone(const DisplayList& list, std::size_t index, const std::vector<Drawing>& levels, Point origin) {
    DisplayList out;
    auto& items = out.items();
    DisplayItem place;
    place.kind = Kind::pushTransform;
    place.transform = AffineTransform::translation(origin.x, origin.y);
    items.push_back(place);
    // Counts the pushes written, beginning with the translation above, so that as many pops can
    // close them.
    std::size_t pushes = 1;
    // Starts at 1, past the bottom level, which no item opened. Layers, shadows and masks are left
    // out, so they neither fade nor alter the glyphs.
    for (std::size_t level = 1; level < levels.size(); ++level) {
        const DisplayItem& push = list.items()[levels[level].push];
        if (push.kind == Kind::pushTransform || push.kind == Kind::pushClip || push.kind == Kind::pushProjection) {
            items.push_back(push);
            ++pushes;
        }
    }
    DisplayItem text = list.items()[index];
    text.paint = Color::black();
    items.push_back(std::move(text));
    items.insert(items.end(), pushes, DisplayItem{});  // a default item is a pop
    return out;
}

void readHosting(HostingView& hosting, Point origin, const Rect& visible, std::vector<std::string>& out);

// A classic view at `origin` (window points) and what it holds, within `visible`.
void readView(PlatformView& view, Point origin, Rect visible, std::vector<std::string>& out) {
    if (view.isHidden) return;
    if (view.clipsToBounds) {
        const auto inside = intersection(visible, Rect(origin, view.frame().size));
        // Nothing inside can show, so the whole branch is skipped; a view that does not clip is
        // still searched, as its children may reach outside its frame.
        if (!inside) return;
        visible = *inside;
    }
    if (auto* hosting = dynamic_cast<HostingView*>(&view)) readHosting(*hosting, origin, visible, out);
    for (const auto& child : view.subviews()) readView(*child, origin + child->frame().origin, visible, out);
}

void readHosting(HostingView& hosting, Point origin, const Rect& visible, std::vector<std::string>& out) {
    appendTextsShown(hosting.host().lastRecording(), ProjectiveTransform(AffineTransform::translation(origin.x, origin.y)),
                     visible, out);
    // Classic views the tree shows stand where the tree placed them, in its space.
    for (const auto& weak : hosting.embeddedViews()) {
        // Skips views that are gone. The area passed is the hosting view's, without the clips
        // recorded in the tree.
        if (const auto embedded = weak.lock()) readView(*embedded, origin + embedded->frame().origin, visible, out);
    }
}

}  // namespace

void appendTextsShown(const DisplayList& list, const ProjectiveTransform& toWindow, const Rect& visible,
                      std::vector<std::string>& out) {
    walkTextsShown(list, toWindow, visible,
                   [&](std::size_t index, const Rect&, const std::vector<Drawing>&) { out.push_back(list.items()[index].text->text()); });
}

std::vector<std::string> textsOnScreen(Window& window) {
    std::vector<std::string> out;
    readView(window, Point{}, window.bounds(), out);
    return out;
}

namespace {

// Follows readView step by step, but leaves out embeddedViews and keeps the drawing state of each
// text.
void placeTexts(PlatformView& view, Point origin, Rect visible, std::vector<ShownText>& out) {
    if (view.isHidden) return;
    if (view.clipsToBounds) {
        const auto inside = intersection(visible, Rect(origin, view.frame().size));
        if (!inside) return;
        visible = *inside;
    }
    if (auto* hosting = dynamic_cast<HostingView*>(&view)) {
        const DisplayList& list = hosting->host().lastRecording();
        walkTextsShown(list, ProjectiveTransform(AffineTransform::translation(origin.x, origin.y)), visible,
                       [&](std::size_t index, const Rect& box, const std::vector<Drawing>& levels) {
                           const DisplayItem& item = list.items()[index];
                           // The opacity is that of the groups alone; the colour's alpha stays in
                           // the paint, so the full strength is the product of the two.
                           out.push_back({item.text->text(), box, glyphsAlone(list, index, levels, origin), item.paint,
                                          levels.back().opacity});
                       });
    }
    for (const auto& child : view.subviews()) placeTexts(*child, origin + child->frame().origin, visible, out);
}

}  // namespace

std::vector<ShownText> shownTextsWithPlaces(Window& window) {
    std::vector<ShownText> out;
    placeTexts(window, Point{}, window.bounds(), out);
    return out;
}

}  // namespace platform
