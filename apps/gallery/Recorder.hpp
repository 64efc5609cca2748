#pragma once
#include <filesystem>
#include <string>

#include "Catalogue.hpp"
#include "platform/graphics/Bitmap.hpp"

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

// The entry's still picture at its poster time, drawn as on screen from time 0 at 30 frames a
// second, as <folder>/<entry name>.png.
std::filesystem::path renderStill(const Entry& entry, const std::filesystem::path& folder, double scale);

}  // namespace gallery
