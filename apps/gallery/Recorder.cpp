/*
 * Renders gallery entries off screen on a hand-driven clock, either as a numbered sequence of PNG
 * frames or as one still. Both ways build a window for the entry and repeat the same cycle:
 * TouchScript moves the clock on and delivers the touches that fall due, the entry's settle hook
 * lets pending work catch up, and the window is drawn. That order matters, since a frame drawn
 * before settling could miss what the last step set off. Each recording or still gets a fresh
 * clock, so touch times count from the first frame.
 */
#include "Recorder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Window.hpp"

using namespace platform;

namespace gallery {

namespace {

constexpr double kStillFps = 30;

// Moves the manual clock on, sending the entry's touches to its window as their times come.
class TouchScript {
public:
    TouchScript(const Entry& entry, Window& window, ManualClock& clock)
        : touches_(entry.touches), window_(window), clock_(clock) {}

    // Needs the touches in order of time, because the loop stops at the first one past the end.
    // The clock halts at each touch, so the window gets it at its own time and not at the frame's:
    // with steps of 1/30 s, a touch at 0.05 s splits the second step into two halves of about
    // 0.017 s. A touch at 0 goes out with the first advance, after frame 0 has been drawn.
    void advance(double seconds) {
        const double end = now_ + seconds;
        for (; next_ < touches_.size() && touches_[next_].time <= end; ++next_) {
            const PreviewTouch& touch = touches_[next_];
            if (touch.time > now_) {
                clock_.advance(touch.time - now_);
                now_ = touch.time;
            }
            window_.sendTouch(phaseOf(touch.phase), touch.point);
        }
        clock_.advance(end - now_);
        now_ = end;
    }

private:
    static Window::TouchPhase phaseOf(PreviewTouch::Phase phase) {
        switch (phase) {
            case PreviewTouch::Phase::began: return Window::TouchPhase::began;
            case PreviewTouch::Phase::moved: return Window::TouchPhase::moved;
            case PreviewTouch::Phase::ended: break;
        }
        return Window::TouchPhase::ended;
    }

    // Held by reference, so the entry must outlive the script.
    const std::vector<PreviewTouch>& touches_;
    Window& window_;
    ManualClock& clock_;
    std::size_t next_ = 0;
    double now_ = 0;
};

Bitmap render(Window& window, double scale) {
    Canvas canvas = Canvas::ofSize(window.bounds().size, scale);
    window.render(canvas);
    return canvas.makeBitmap();
}

}  // namespace

std::shared_ptr<Window> offscreenWindow(const Entry& entry) {
    auto window = std::make_shared<Window>(Rect{{}, entry.size});
    window->safeAreaInsets = entry.safeArea;
    window->backgroundColor = Color::white();
    window->setRootViewController(controllerFor(entry, entry.size));
    return window;
}

int Recording::frameCount() const { return std::max(1, static_cast<int>(std::lround(seconds * fps))); }

FrameSequence::FrameSequence(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
}

void FrameSequence::write(const Bitmap& frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", count_++);
    frame.writePNG(folder_ / name);
}

void recordOffscreen(const Entry& entry, const Recording& recording, double scale) {
    ManualClock clock;
    auto window = offscreenWindow(entry);
    TouchScript script(entry, *window, clock);
    FrameSequence frames(recording.folder / entry.name);
    const int count = recording.frameCount();
    for (int k = 0; k < count; ++k) {
        if (k > 0) script.advance(1 / recording.fps);
        if (entry.settle) entry.settle(clock);
        frames.write(render(*window, scale));
    }
    std::printf("%s: %d frames\n", frames.folder().c_str(), frames.count());
}

Bitmap drawUntilPoster(const Entry& entry, Window& window, ManualClock& clock, double scale) {
    TouchScript script(entry, window, clock);
    // Drawn from time 0 at 30 frames a second, as on screen: changes of state show in the next frame.
    const int frames = static_cast<int>(std::floor(entry.posterTime * kStillFps));
    for (int k = 0; k <= frames; ++k) {
        if (k > 0) script.advance(1 / kStillFps);
        if (entry.settle) entry.settle(clock);
        render(window, scale);
    }
    // Covers the part of a frame left over: a poster time of 0.25 s gives 7 whole steps, up to
    // about 0.233 s, and this adds the last 0.017 s.
    script.advance(entry.posterTime - frames / kStillFps);
    if (entry.settle) entry.settle(clock);
    return render(window, scale);
}

std::filesystem::path renderStill(const Entry& entry, const std::filesystem::path& folder, double scale) {
    ManualClock clock;
    auto window = offscreenWindow(entry);
    const Bitmap still = drawUntilPoster(entry, *window, clock, scale);
    std::filesystem::create_directories(folder);
    auto path = folder / (entry.name + ".png");
    still.writePNG(path);
    return path;
}

}  // namespace gallery
