#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/ui/PlatformView.hpp"

namespace platform {

class ViewController;

// A top-level view. Windows are listed by the application in the order they were shown; at most one
// is key. Views laid over the key window (window-level overlays) are plain subviews added last.
class OVRIX_API Window : public PlatformView {
public:
    explicit Window(Rect frame = {});
    ~Window() override;

    // Its view fills the window and follows its size.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }

    // Lists the window (if it is not yet), makes it key and shows it.
    void makeKeyAndVisible();
    void resignKey() { isKey_ = false; }
    bool isKeyWindow() const { return isKey_; }

    // One touch (the mouse) in window coordinates: the view hit when it began gets the whole touch.
    enum class TouchPhase { began, moved, ended, cancelled };
    void sendTouch(TouchPhase phase, Point point);

    // The unsafe areas at the window's edges (status bar, home indicator).
    EdgeInsets safeAreaInsets;
    // Asks the host for a new frame.
    void setNeedsDisplay();
    // Asks for a new frame if, at the window's next update(), `view` draws something else than it
    // drew last (a tree evaluated again to the same drawing, as a page that observes every camera
    // frame is, costs no frame). The view is asked then, not now: what its drawing runs (a tree's
    // change and appearance actions) runs where the frame would have drawn it.
    void setNeedsDisplayIfDrawingChanged(const std::weak_ptr<PlatformView>& view);
    // The work before a frame, which a host does each time it would draw one: asks the views noted
    // above whether their drawing changed, which brings their trees up to date (their pending
    // changes, the actions those run). A host that never calls it leaves those trees where they are.
    void update();
    // Whether the host should draw a frame, as of the last update() and the requests since; asking
    // changes nothing.
    bool needsDisplay() const { return needsDisplay_; }
    void clearNeedsDisplay();
    // Called when the window asks for a frame (the host wakes up).
    void setDisplayRequestHandler(std::function<void()> handler) { requestDisplay_ = std::move(handler); }

private:
    std::shared_ptr<ViewController> rootViewController_;
    std::weak_ptr<PlatformView> touched_;
    bool isKey_ = false;
    bool needsDisplay_ = true;
    std::vector<std::weak_ptr<PlatformView>> drawingMayHaveChanged_;
    std::function<void()> requestDisplay_;
};

// The process's windows.
class OVRIX_API Application {
public:
    // The address of the app's own page in the system settings.
    static constexpr const char* openSettingsURLString = "app-settings://";

    static Application& shared();
    // Live windows in the order they were listed.
    std::vector<std::shared_ptr<Window>> windows() const;
    // The first listed window that is key, or null.
    std::shared_ptr<Window> keyWindow() const;
    void addWindow(const std::shared_ptr<Window>& window);
    void removeWindow(const Window& window);

private:
    Application() = default;
    std::vector<std::weak_ptr<Window>> windows_;
};

}  // namespace platform
