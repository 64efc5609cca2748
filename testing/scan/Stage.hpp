#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Window.hpp"
#include "platform/ui/WindowHost.hpp"

namespace ovrix::scan {

// Where a host shows the flow: a phone-sized window, on screen or not, whose main run loop the
// stage serves.
class Stage {
public:
    virtual ~Stage() = default;
    virtual platform::Window& window() = 0;
    // One turn without waiting: window events, the main queue, and a frame when one is due.
    // False once the person closed the window.
    virtual bool serve() = 0;
    // Serves on the real clock until `done()` holds or the window is closed.
    virtual void runUntil(const std::function<bool()>& done) = 0;
    // The picture shown now.
    virtual platform::Bitmap frame() = 0;
    // Seconds between two frames the stage draws at most (0: it draws whenever asked).
    virtual double refreshInterval() const = 0;
};

// The SDL window on the display, at `scale` pixels a point (0: the display's own factor).
class WindowStage final : public Stage {
public:
    // Throws when there is no display to show a window on. As the window is made, its waits for the
    // window manager last at most `waits`, and give way once `endingAsked()` holds.
    explicit WindowStage(double scale = 0, std::function<bool()> endingAsked = {}, platform::WindowManagerWaits waits = {});
    platform::Window& window() override { return *host_.window(); }
    bool serve() override;
    void runUntil(const std::function<bool()>& done) override;
    platform::Bitmap frame() override { return host_.lastFrame(); }
    double refreshInterval() const override { return host_.frameInterval(); }
    // Whether the window shows on a display, where a person can press its buttons.
    bool isOnADisplay() const { return host_.isOnADisplay(); }

private:
    platform::WindowHost host_;
};

// The phone's screen in points: the size of every stage's window.
platform::Size phoneScreenSize();

// A window shaped like the phone (its size and safe area, a white background), listed and key but
// not on screen: what an offscreen stage draws.
std::shared_ptr<platform::Window> makeOffscreenPhoneWindow();

// A window that is not on screen, drawn at `scale` pixels per point whenever it asks for a frame.
class OffscreenStage final : public Stage {
public:
    explicit OffscreenStage(double scale);
    platform::Window& window() override { return *window_; }
    bool serve() override;
    void runUntil(const std::function<bool()>& done) override;
    platform::Bitmap frame() override;
    double refreshInterval() const override { return 0; }

private:
    void drawIfNeeded();
    void draw();

    std::shared_ptr<platform::Window> window_;
    platform::Canvas canvas_;
};

}  // namespace ovrix::scan
