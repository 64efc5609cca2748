#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/DisplayList.hpp"
#include "platform/ui/KeptGroups.hpp"
#include "platform/ui/MotionPictures.hpp"
#include "platform/ui/SvgPlaces.hpp"

namespace platform {

class DisplayListTree;

// Replays display lists on a canvas. A picture drawn axis-aligned is put on whole pixels and scaled
// straight into the canvas, within the clip.
//
// Groups (layers, shadows, masks) are offscreen surfaces only as large as what they hold can reach
// within the clip (GroupAreas). An opacity over a lone fill, stroke, picture or text is given to that
// leaf, and a veil with one cut-out is one fill (CutOut): no group at all. `Groups::wholeCanvas`
// draws every group over the whole canvas instead: the plain way, kept to check the other against.
//
// A large group drawn alike two frames running is kept as a picture (KeptGroups) and composited from
// it while it stays the same: a veil over a live camera picture is not drawn again for every picture.
//
// Content in motion (a transform or layer recorded in motion: a transition, an animated scale, offset
// or opacity) is drawn from a picture of it at rest, and a turned view from a flat picture of it
// (MotionPictures): while it only moves, what it holds is drawn once.
class OVRIX_API Renderer {
public:
    enum class Groups { bounded, wholeCanvas };

    void render(const DisplayList& list, Canvas& canvas);
    // Draws `list` moved by `moved` (in its own space) from where it rests, by an animation of the view
    // `source` that leaves what the list draws the same: from a picture of it at rest while it moves.
    void renderMoved(const DisplayList& list, Size moved, const void* source, Canvas& canvas);
    // Lets go of every kept picture (what it draws left the screen).
    void letGoOfPictures();
    // True when the list paints every pixel of the canvas opaquely (an opaque picture or fill over
    // all of it), so what the canvas held does not show: no need to clear it first.
    bool paintsEveryPixel(const DisplayList& list, const Canvas& canvas) const;
    void setGroups(Groups groups) { groups_ = groups; }
    const KeptGroups& keptGroups() const { return kept_; }
    MotionPictures& motionPictures() { return motion_; }
    const MotionPictures& motionPictures() const { return motion_; }

private:
    // Draws the items of one level from `index` up to the pop (or mask marker) that closes it;
    // returns that item's index (or the end).
    std::size_t run(const DisplayListTree& tree, std::size_t index, Canvas& canvas);
    // Draws the item at `index` with all it holds; returns the index of its last item.
    std::size_t drawItem(const DisplayListTree& tree, std::size_t index, Canvas& canvas);
    // The last item at the top that paints every pixel of the canvas opaquely (OpaqueCover): what is
    // drawn before it does not show.
    std::optional<std::size_t> cover(const DisplayListTree& tree, const Canvas& canvas) const;
    // Where the group at `index` can draw, in the canvas's pixels (GroupAreas; none: the whole canvas).
    std::optional<Rect> groupBounds(const DisplayListTree& tree, std::size_t index, const Canvas& canvas) const;
    // Composites the group at `push` from its kept picture (drawing that first when fresh) over
    // `areas` (none: the clip); false when it is not kept.
    bool drawKept(const DisplayListTree& tree, std::size_t push, double opacity, BlendMode mode,
                  const std::optional<std::vector<Rect>>& areas, Canvas& canvas);
    // Draws the push in motion at `push` from a picture (MotionPictures); false when it is drawn as usual.
    bool drawMoving(const DisplayListTree& tree, std::size_t push, Canvas& canvas);
    void drawImage(const DisplayItem& item, Canvas& canvas);
    void drawSvg(const DisplayItem& item, Canvas& canvas);

    Groups groups_ = Groups::bounded;
    KeptGroups kept_;
    bool drawingKept_ = false;  // a kept picture is being drawn: nothing inside it is kept apart
    MotionPictures motion_;
    AffineTransform resting_;  // the current space → pixels, with every transform in motion at rest
    int motionOff_ = 0;        // drawing into a picture: what moves inside it is drawn as it is
    int movingAround_ = 0;     // transforms around the current item away from where they rest
    const void* movingSource_ = nullptr;  // the innermost of them: the view it moves
    std::uint64_t movingMoment_ = 0;      // and the moment its recording shows
    SvgPlaces svgPlaces_;
    double leafOpacity_ = 1;  // of the layer around a lone leaf being drawn
    std::size_t coveredBefore_ = 0;  // items before this one are painted over whole
};

}  // namespace platform
