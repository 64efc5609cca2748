#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/ui/DisplayList.hpp"
#include "platform/ui/PlatformView.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/TreeHost.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/ViewController.hpp"

namespace platform {

// The classic view that shows a declarative root: the root is laid out at the view's size, with the
// safe-area insets of the window parts it covers, and drawn in the view. Touches go to the views
// drawn under them; where nothing of the root is drawn, touches pass through. A change of the tree
// asks the window for a frame only when it changes what the view draws (checked on the main queue
// after the change): a body evaluated again to the same drawing costs no frame.
class OVRIX_API HostingView : public PlatformView {
public:
    explicit HostingView(AnyView root, Rect frame = {});

    void setRootView(AnyView root);
    void setEnvironment(EnvironmentValues environment);
    // Tells the hosted tree which view shows it (done by the first drawing or touch at the latest).
    void attach();
    // The hosted tree, brought up to date (tests inspect it).
    TreeHost& host() { return host_; }
    // What draws the tree, with the pictures it keeps (tests inspect it).
    const Renderer& renderer() const { return renderer_; }

    // Classic views shown inside the hosted tree; they keep frames coming while they animate.
    void addEmbeddedView(std::weak_ptr<PlatformView> view);
    const std::vector<std::weak_ptr<PlatformView>>& embeddedViews() const { return embedded_; }

    bool isAnimating() const override;
    bool drawingChanged() override;
    PlatformView* hitTest(Point point) override;
    void touchesBegan(Point point) override;
    void touchesMoved(Point point) override;
    void touchesEnded(Point point) override;
    void touchesCancelled() override;

protected:
    void prepareForRender() override;
    void layoutSubviews() override;
    void draw(Canvas& canvas) override;
    void didMoveToSuperview() override;

private:
    void treeChanged();

    // What the last hit test found, for the touch the window begins there right after it: the tree
    // is hit-tested once per touch. It stands only for that point, instant and tree.
    struct LastHit {
        Point point;
        TimePoint time;
        std::weak_ptr<NodeToken> node;
    };
    Node* lastHitAt(Point point);

    TreeHost host_;
    std::optional<LastHit> lastHit_;
    EnvironmentValues environment_;
    Renderer renderer_;
    std::optional<DisplayList> drawn_;  // the list the last drawing drew
    std::vector<std::weak_ptr<PlatformView>> embedded_;
    bool attached_ = false;
};

// A view controller whose view is a HostingView filling it.
class OVRIX_API HostingController : public ViewController {
public:
    explicit HostingController(AnyView rootView);

    const AnyView& rootView() const { return rootView_; }
    void setRootView(AnyView rootView);
    // Values the hosted root starts from (the host's theme, say).
    void setEnvironment(EnvironmentValues environment);
    HostingView& hostingView();

protected:
    std::shared_ptr<PlatformView> loadView() override;

private:
    AnyView rootView_;
    EnvironmentValues environment_;
};

// The view that shows the tree a representable belongs to (so a bridged view finds its window).
struct OVRIX_API EmbeddingViewKey {
    using Value = std::weak_ptr<PlatformView>;
    static Value defaultValue() { return {}; }
};

}  // namespace platform
