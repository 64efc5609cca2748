#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/TouchDispatcher.hpp"
#include "platform/ui/ViewGraph.hpp"

namespace platform {

// Hosts a root view without a window: lays it out at a size, scale and safe-area insets, renders it
// to a Bitmap, finds views, taps them, and dumps the laid-out tree. Every query first brings the
// tree up to date (state changes, layout, lifecycle events).
class OffscreenHost {
public:
    explicit OffscreenHost(AnyView root, Size size = {390, 844}, double scale = 1, EdgeInsets safeArea = {});

    ViewGraph& graph() { return graph_; }
    void setRootView(AnyView root) { graph_.setRootView(std::move(root)); }
    void setSize(Size size, EdgeInsets safeArea = {}) { graph_.setSize(size, safeArea); }
    void setEnvironment(EnvironmentValues environment) { graph_.setEnvironment(std::move(environment)); }

    void update();
    std::string dump();
    // Records the display list (also done by render) and returns it.
    const DisplayList& record();
    Bitmap render();
    // Draws the current frame into `canvas` (cleared first), as a window host does each frame.
    void renderInto(Canvas& canvas);

    // Finding views: the first in tree order, or null.
    Node* find(const std::function<bool(Node&)>& match);
    std::vector<Node*> findAll(const std::function<bool(Node&)>& match);
    Node* findText(const std::string& shown);
    Node* findName(const std::string& name);
    Node* findIdentifier(const std::string& accessibilityIdentifier);
    template <class V>
    Node* findType() {
        return find([](Node& n) { return n.view().type() == typeid(V); });
    }

    // One touch at a time, at points of the root's space, hit-tested against what was drawn and
    // routed to the gestures and buttons there (TouchDispatcher). Gesture times come from the
    // current clock: tests advance a ManualClock between the calls.
    void touchDown(Point point);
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

    ViewGraph graph_;
    double scale_;
    DisplayList list_;
    std::vector<Node*> drawn_;
    std::vector<std::weak_ptr<NodeToken>> drawnTokens_;
    Renderer renderer_;
    TouchDispatcher touches_;
};

}  // namespace platform
