#pragma once
#include <filesystem>
#include <string>

#include "Catalogue.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/ui/Window.hpp"

namespace gallery {

struct Recording {
    std::filesystem::path folder;
    double seconds = 2;
    double fps = 30;
    // seconds × fps frames (at least one): the first when the screen is shown, then one every 1 ÷ fps s.
    int frameCount() const;
};

// Numbered PNG files in a folder: frame-0000.png, frame-0001.png, ...
class FrameSequence {
public:
    explicit FrameSequence(std::filesystem::path folder);
    void write(const platform::Bitmap& frame);
    int count() const { return count_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    int count_ = 0;
};

// Renders the entry as a screen of its own size and safe area, off screen, at `scale` pixels per
// point, on a manual clock: frame k shows the screen k ÷ fps seconds after it was shown, so the same
// recording comes out on every run. Frames go to <folder>/<entry name>/.
void recordOffscreen(const Entry& entry, const Recording& recording, double scale);

// The entry in a window of its own size and safe area, not on screen.
std::shared_ptr<platform::Window> offscreenWindow(const Entry& entry);

// The window (showing the entry) drawn as on screen from time 0 at 30 frames a second on `clock`, up
// to the entry's poster time: the picture then, at `scale` pixels per point.
platform::Bitmap drawUntilPoster(const Entry& entry, platform::Window& window, platform::ManualClock& clock,
                                 double scale);

// The entry's still picture at its poster time (drawUntilPoster), as <folder>/<entry name>.png.
std::filesystem::path renderStill(const Entry& entry, const std::filesystem::path& folder, double scale);

}  // namespace gallery
