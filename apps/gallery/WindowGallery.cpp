/*
 * Shows catalogue entries in a host window and lets keys move between them. Every change of entry
 * goes through show(), which swaps the root controller and puts the caption back on top. Control
 * then lies either with run(), where the host's loop serves events, or with record(), which steps
 * the clock, serves events and draws one frame at a time. Both heed quit_, which onKey() sets.
 */
#include "WindowGallery.hpp"

#include <cstdio>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"

using namespace platform;

namespace gallery {

namespace {

constexpr double kCaptionHeight = 30;

AnyView caption(const std::string& text) {
    return Text::verbatim(text)
        .font(Font::system(13, FontWeight::semibold))
        .foregroundColor(Color::white())
        .padding(Edges::horizontal, 12)
        .padding(Edges::vertical, 5)
        .background(Capsule().fill(Color::black().opacity(0.6)))
        .frame(FlexFrame{.maxWidth = infinity, .maxHeight = infinity})
        .ignoresSafeArea();
}

}  // namespace

// `first` wraps around the list, so 7 of 5 entries starts at index 2; the empty check avoids a
// remainder by zero.
WindowGallery::WindowGallery(std::vector<Entry> entries, std::size_t first, double scale)
    : entries_(std::move(entries)), host_({.title = "Gallery", .scale = scale}) {
    const Rect bounds = host_.window()->bounds();
    caption_ = std::make_shared<HostingView>(AnyView(EmptyView()), Rect{0, bounds.height() - kCaptionHeight - 2, bounds.width(), kCaptionHeight});
    // Lets touches in the caption's area go to the screen beneath it.
    caption_->isUserInteractionEnabled = false;
    host_.setKeyHandler([this](const KeyEvent& e) { onKey(e); });
    show(entries_.empty() ? 0 : first % entries_.size());
}

void WindowGallery::show(std::size_t index) {
    if (entries_.empty()) return;
    current_ = index;
    const Entry& entry = entries_[index];
    auto& window = *host_.window();
    // The root controller is replaced before the caption is added again, so that the caption ends
    // up above the new screen.
    window.setRootViewController(controllerFor(entry, window.bounds().size));
    const std::string position = std::to_string(index + 1) + "/" + std::to_string(entries_.size());
    host_.setTitle("Gallery: " + entry.name + " (" + position + ")");
    caption_->setRootView(caption(position + "  " + entry.name + "   \u2190 \u2192 / n p   q quits"));
    window.addSubview(caption_);  // over the screen
    window.setNeedsDisplay();
}

void WindowGallery::onKey(const KeyEvent& event) {
    if (!event.down) return;
    const std::size_t n = entries_.size();
    if (event.key == "Right" || event.key == "N") {
        if (n > 0) show((current_ + 1) % n);
    } else if (event.key == "Left" || event.key == "P") {
        // Adding n before subtracting keeps the unsigned index from going below zero: from 0 of 5
        // it gives 4.
        if (n > 0) show((current_ + n - 1) % n);
    } else if (event.key == "Q" || event.key == "Escape") {
        // The flag ends record()'s loop and keeps a later run() from starting; stop() ends a loop
        // the host is running.
        quit_ = true;
        host_.stop();
    }
}

void WindowGallery::run() {
    if (!quit_) host_.run();
}

void WindowGallery::record(const Recording& recording) {
    // The clock must exist before show() builds the screen, so that the screen's timing starts on
    // it.
    ManualClock clock;
    show(current_);  // afresh, on the manual clock
    FrameSequence frames(recording.folder / entries_[current_].name);
    const int count = recording.frameCount();
    for (int k = 0; k < count && !quit_; ++k) {
        // The first frame is taken at time zero, so `count` frames span (count − 1) ÷ fps seconds.
        if (k > 0) clock.advance(1 / recording.fps);
        // Looked up again for each frame, because a key may have switched the entry.
        if (const auto& settle = entries_[current_].settle) settle(clock);
        if (!host_.runOnce(0)) break;
        host_.drawFrame();
        frames.write(host_.lastFrame());
    }
    std::printf("%s: %d frames from the window\n", frames.folder().c_str(), frames.count());
}

}  // namespace gallery
