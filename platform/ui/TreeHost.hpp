#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/FrameBuffers.hpp"
#include "platform/ui/DamageRegion.hpp"
#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/TouchDispatcher.hpp"
#include "platform/ui/ViewGraph.hpp"

namespace platform {

// Hosts one declarative tree, the one a HostingView shows on screen, or one alone (tests): lays it
// out at a size, scale and safe-area insets, renders it to a Bitmap, finds views, taps them, and
// dumps the laid-out tree. Every query first brings the tree up to date (state changes, layout,
// lifecycle events).
class OVRIX_API TreeHost {
public:
    explicit TreeHost(AnyView root, Size size = {390, 844}, double scale = 1, EdgeInsets safeArea = {});

    ViewGraph& graph() { return graph_; }
    void setRootView(AnyView root) { graph_.setRootView(std::move(root)); }
    void setSize(Size size, EdgeInsets safeArea = {}) { graph_.setSize(size, safeArea); }
    void setEnvironment(EnvironmentValues environment) { graph_.setEnvironment(std::move(environment)); }

    void update();
    std::string dump();
    // Records the display list (also done by render) and returns it.
    const DisplayList& record();
    // The list the last recording made, as it stands (nothing is brought up to date or recorded).
    const DisplayList& lastRecording() const { return list_; }
    // For a window that compares its frames: records now and, until releaseRecording(), makes
    // record() give this same list (an animation would otherwise move on between two recordings of
    // one frame), unless the tree needs an update or its size changes meanwhile. The release tells
    // whether the held list was the one given throughout.
    const DisplayList& holdRecording();
    bool releaseRecording();
    // The current frame. The host keeps the last one: a frame whose size is unchanged draws again
    // only the pixels that differ (an unchanged frame is the same Bitmap). Frames are drawn into
    // memory kept from frame to frame (FrameBuffers): a frame nobody holds any more is drawn over.
    Bitmap render();
    // Draws the current frame into `canvas` (cleared first).
    void renderInto(Canvas& canvas);
    // Brings `canvas` up to date when it holds the frame this host drew into it last (with
    // renderInto or this call; a window's kept canvas): only the pixels that differ are drawn again.
    // A canvas of another pixel size or scale, or a first call, gets the whole frame. The canvas's
    // transform must be its initial one.
    void renderChangesInto(Canvas& canvas);
    // The pixels the last render, renderInto or renderChangesInto drew.
    const DamageRegion& lastDamage() const { return lastDamage_; }

    // Finding views: the first in tree order, or null.
    Node* find(const std::function<bool(Node&)>& match);
    std::vector<Node*> findAll(const std::function<bool(Node&)>& match);
    Node* findText(const std::string& shown);
    Node* findName(const std::string& name);
    Node* findIdentifier(const std::string& accessibilityIdentifier);
    // The `accessibilityLabel` view whose label reads `label`.
    Node* findAccessibilityLabel(const std::string& label);
    template <class V>
    Node* findType() {
        return find([](Node& n) { return n.view().type() == typeid(V); });
    }

    // One touch at a time, at points of the root's space, hit-tested against what was drawn and
    // routed to the gestures and buttons there (TouchDispatcher). Gesture times come from the
    // current clock: tests advance a ManualClock between the calls.
    void touchDown(Point point);
    // A touch that begins on `hit`, what hitTest(point) gave just before (a hosting view hit-tests
    // once per touch). A held touch is cancelled first; when that changes the tree, it is tested again.
    void touchDown(Point point, Node* hit);
    void touchMove(Point point);
    // True when a gesture or button recognized the touch.
    bool touchUp(Point point);
    // The system took the touch away: gestures are cancelled and their gesture state reset.
    void touchCancel();
    // Down and up at the point; true when a button or gesture took it.
    bool tap(Point point);
    // A tap at the centre of where the node was drawn.
    bool tap(Node& node);
    // The node whose drawn content is frontmost at the point (clips and masks respected), or null.
    Node* hitTest(Point point);

private:
    // What must be drawn on a canvas of `pixels` showing `shown` (everything when it shows nothing).
    DamageRegion damageSince(const DisplayList* shown, const Canvas& canvas);
    // `blank`: the canvas is new (transparent), nothing to clear.
    void draw(Canvas& canvas, const DamageRegion& damage, bool blank);

    ViewGraph graph_;
    double scale_;
    DisplayList list_;
    std::vector<Node*> drawn_;
    std::vector<std::weak_ptr<NodeToken>> drawnTokens_;
    Renderer renderer_;
    TouchDispatcher touches_;
    // The kept frames of render(), and what the last one shows.
    std::optional<FrameBuffers> frames_;
    Size frameSize_;
    std::optional<DisplayList> frameShows_;
    Bitmap frameBitmap_;
    // What the canvas of the last renderInto or renderChangesInto shows, and its pixel size and scale.
    std::optional<DisplayList> canvasShows_;
    int canvasWidth_ = 0;
    int canvasHeight_ = 0;
    double canvasScale_ = 0;
    DamageRegion lastDamage_;
    bool held_ = false;
    bool heldBroken_ = false;
    Size heldSize_;
    EdgeInsets heldSafeArea_;
};

}  // namespace platform
