#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/Canvas.hpp"

namespace platform {

// The pixels of successive frames of one size, handed out as Bitmaps without a copy. A frame is drawn
// into memory kept from earlier frames (no allocation, no pages faulted in again), and never into
// the pixels of a Bitmap still held elsewhere: that buffer is left alone, and the frame goes to
// another one, given the last frame's pixels when it draws over them. A few buffers are kept; a
// consumer holding more frames than that keeps their memory alive itself.
//
// Used from one thread; the Bitmaps may be read and let go on any thread.
class OVRIX_API FrameBuffers {
public:
    FrameBuffers(int pixelWidth, int pixelHeight, double scale);
    // For frames covering `size` points at `scale`, as Canvas::ofSize.
    FrameBuffers(Size size, double scale);
    // `kept`, made again when absent or of another pixel size or scale (its frames stay with their holders).
    static FrameBuffers& ofSize(std::optional<FrameBuffers>& kept, int pixelWidth, int pixelHeight, double scale);
    FrameBuffers(const FrameBuffers&) = delete;
    FrameBuffers& operator=(const FrameBuffers&) = delete;

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double scale() const { return scale_; }

    // Draws the next frame and gives it. With `keepLast` the canvas holds the last frame's pixels
    // (transparent ones before the first); otherwise it holds any pixels and `draw` sets them all.
    // `coversOpaquely`: `draw` paints every pixel opaque, so the frame is known to be opaque without
    // being looked at.
    Bitmap draw(bool keepLast, const std::function<void(Canvas&)>& draw, bool coversOpaquely = false);
    // How many buffers are kept (for tests).
    std::size_t keptBuffers() const { return buffers_.size(); }

private:
    struct Buffer {
        std::shared_ptr<Bitmap::Storage> storage;
        // Bitmaps of these pixels alive outside: released (by any thread) before the pixels are reused.
        std::shared_ptr<std::atomic<int>> holders = std::make_shared<std::atomic<int>>(0);
        bool isFree() const { return holders->load(std::memory_order_acquire) == 0; }
    };
    Buffer newBuffer() const;

    int width_;
    int height_;
    double scale_;
    std::vector<Buffer> buffers_;  // the last frame's first
};

}  // namespace platform
