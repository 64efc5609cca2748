#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Catalogue.hpp"
#include "Recorder.hpp"
#include "platform/ui/WindowHost.hpp"

namespace platform {
class HostingView;
}

namespace gallery {

// The gallery in a real window: one entry at a time, named in the title and in a caption over the
// home-indicator area. Right / n shows the next entry, left / p the previous one (wrapping); q or
// Escape quits, as does closing the window.
class WindowGallery {
public:
    // `scale` 0 takes the display's factor. Throws when no window can be had.
    WindowGallery(std::vector<Entry> entries, std::size_t first, double scale);

    // Serves the window on the real clock until it is quit.
    void run();
    // Drives the window on a manual clock that moves 1 ÷ fps seconds per frame, writing every frame
    // the window draws to <folder>/<entry name>/ (the entry shown when recording starts), until the
    // frames are taken or the window is quit. The keys still switch entries meanwhile.
    void record(const Recording& recording);

    platform::WindowHost& host() { return host_; }
    const std::string& currentName() const { return entries_[current_].name; }
    bool quitAsked() const { return quit_; }

private:
    void show(std::size_t index);
    void onKey(const platform::KeyEvent& event);

    std::vector<Entry> entries_;
    std::size_t current_ = 0;
    platform::WindowHost host_;
    std::shared_ptr<platform::HostingView> caption_;
    bool quit_ = false;
};

}  // namespace gallery
