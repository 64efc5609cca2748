#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/PixelRect.hpp"
#include "platform/ui/DisplayList.hpp"

namespace platform {

class DisplayListTree;

// Pictures of content in motion, as a compositor keeps a layer while it only moves, scales or fades:
// a view going through a transition or whose transform or opacity is animated is drawn once, as it
// is at rest (its resting transform, at the canvas's scale), and composited from that picture under
// its transform of the moment, filtered. The content of a turned view is kept the same way, flat at
// the resolution it is seen at, and only resampled through the projection of each frame.
//
// A picture is made when a view in motion holds the same content at two moments running (the
// times its recordings show), and lives while it does: one not used in a frame is let go (the motion
// ended). Content moved as a whole (the view laid out at another place as its frame animates) is the
// same picture moved. A view whose content changes otherwise as it moves (laid out anew, something
// inside it animating too) is drawn as usual; what moves inside it may have pictures of its own. The same moment drawn
// again (a damaged frame and a full one) draws the same pixels. Together the pictures hold at most
// `mostBytes()`; the one used longest ago makes way.
class OVRIX_API MotionPictures {
public:
    // 32 MiB: a phone-sized window (390 × 844 points) at 3× is 1170 × 2532 pixels, 11.9 MB a screen;
    // an alert card is about 3.5 MB, the turning illustration's flat picture about 3 MB.
    static constexpr std::size_t kMostBytes = 32u << 20;

    // What a push in motion (a transform or a fading layer) draws from a picture: the push whose items
    // are in the picture (a layer alone inside the transform is folded into the motion) and the
    // opacity the picture is composited with. None when it is not worth a picture or would not draw
    // the same from one: it is cheap to draw (a few plain fills), holds custom drawing or a layer of
    // another blend mode than normal (it would change what lies under the content).
    struct Moving {
        std::size_t push = 0;
        double opacity = 1;
    };
    static std::optional<Moving> movingContent(const DisplayListTree& tree, std::size_t push);

    // Starts a frame: pictures not used in the frame before are let go.
    void beginFrame();

    // Draws the content of the push at `push` (the items it holds), in motion, on `canvas`: from its
    // picture at rest, made first (by `draw`, on a canvas whose current space is the content's at
    // rest) when there is none. `restingToPixels` maps the content to the canvas's pixels at rest;
    // the canvas's current transform is where it is now. `source` names the moving view and `moment`
    // the recording. False when it is not drawn so (the caller draws it as usual): seen first, content
    // that changed since the moment before, a picture larger than the budget, a resting transform
    // without inverse.
    bool drawMoving(const DisplayListTree& tree, std::size_t push, const void* source, std::uint64_t moment,
                    const AffineTransform& restingToPixels, double opacity, Canvas& canvas, const std::function<void(Canvas&)>& draw);

    // Draws the projection group at `push` from a flat picture of what it holds, made (by `draw`,
    // on a canvas whose current space is the group's) when there is none at a resolution close to
    // the one it is seen at now. `carried`: a transform around it is moving (a card scaling in), so
    // its first moment is not one at rest. False when it is not drawn so.
    bool drawProjected(const DisplayListTree& tree, std::size_t push, bool carried, Canvas& canvas,
                       const std::function<void(Canvas&)>& draw);

    // Lets go of every picture (the views drawn left the screen).
    void clear();
    std::size_t keptCount() const;
    std::size_t keptBytes() const { return bytes_; }
    std::size_t mostBytes() const { return mostBytes_; }
    void setMostBytes(std::size_t bytes) { mostBytes_ = bytes; }

private:
    struct Kept {
        const void* source = nullptr;  // the moving view; null for a projection's flat picture
        std::vector<DisplayItem> content;
        AffineTransform restingToPixels;  // when drawn (a projection's: its bounds and flat scale)
        Rect bounds;                      // a projection's, in points: where its flat picture lies now
        bool movedSince = false;          // a projection's content has moved with its bounds since drawn
        double scale = 1;                 // the canvas's, or the flat picture's
        PixelRect pixels;                 // where the picture lies, in the pixels at rest when drawn
        std::unique_ptr<Canvas> picture;  // none while the content changes
        std::uint64_t lastFrame = 0;
        std::uint64_t moment = 0;  // of the recording it was last drawn from
        Size moved;                // how far the content has moved since the picture was drawn
        Canvas::ProjectedPixels projected;  // a turning projection's pixels as last seen, from `picture`
        // Where it was shown at the moment before, and whether it stands still there now (in an
        // animation's delay, at a turn's end): then drawn as at rest.
        AffineTransform shownAt;
        double shownOpacity = 1;
        Size shownMoved;
        ProjectiveTransform projectedAt;
        std::uint64_t projectedMoment = 0;
        bool still = false;
    };
    static bool sameContent(const std::vector<DisplayItem>& content, const DisplayListTree& tree, std::size_t push);
    static std::vector<DisplayItem> contentOf(const DisplayListTree& tree, std::size_t push);
    // Room for `bytes` more, made by letting go of the pictures used longest ago; false when the
    // budget cannot hold them at all.
    bool makeRoom(std::size_t bytes, const Kept* keep);
    void release(Kept& k);
    void releaseProjected(Kept& k);

    std::vector<Kept> kept_;
    std::size_t bytes_ = 0;
    std::size_t mostBytes_ = kMostBytes;
    std::uint64_t frame_ = 0;
};

}  // namespace platform
