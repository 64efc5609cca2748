#include "platform/graphics/FrameBuffers.hpp"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// The last frame's buffer, one to draw into while it is held, and one more for a consumer that keeps
// the frame before it.
constexpr std::size_t kKeptBuffers = 3;
}  // namespace

FrameBuffers::FrameBuffers(int pixelWidth, int pixelHeight, double scale)
    : width_(pixelWidth), height_(pixelHeight), scale_(scale) {
    Canvas::checkSize(pixelWidth, pixelHeight, scale);
}

FrameBuffers::FrameBuffers(Size size, double scale)
    : FrameBuffers(Canvas::pixelSizeOf(size, scale).first, Canvas::pixelSizeOf(size, scale).second, scale) {}

FrameBuffers& FrameBuffers::ofSize(std::optional<FrameBuffers>& kept, int pixelWidth, int pixelHeight, double scale) {
    if (!kept || kept->width_ != pixelWidth || kept->height_ != pixelHeight || kept->scale_ != scale) {
        kept.emplace(pixelWidth, pixelHeight, scale);
    }
    return *kept;
}

FrameBuffers::Buffer FrameBuffers::newBuffer() const {
    Buffer buffer;
    buffer.storage = std::make_shared<Bitmap::Storage>();
    buffer.storage->width = width_;
    buffer.storage->height = height_;
    // Zeroed: transparent. A canvas needs some memory even without pixels.
    buffer.storage->pixels.assign(std::max<std::size_t>(4, static_cast<std::size_t>(width_) * height_ * 4), 0);
    buffer.storage->pixels.resize(static_cast<std::size_t>(width_) * height_ * 4);
    return buffer;
}

Bitmap FrameBuffers::draw(bool keepLast, const std::function<void(Canvas&)>& draw, bool coversOpaquely) {
    auto target = std::find_if(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return b.isFree(); });
    if (target == buffers_.end()) {
        // Every kept buffer is held: the oldest is left to its holders.
        if (buffers_.size() >= kKeptBuffers) buffers_.pop_back();
        buffers_.push_back(newBuffer());
        target = buffers_.end() - 1;
    }
    if (target != buffers_.begin()) {
        if (keepLast) {
            std::memcpy(target->storage->pixels.data(), buffers_.front().storage->pixels.data(), target->storage->pixels.size());
        }
        std::rotate(buffers_.begin(), target, target + 1);
    }
    Buffer& buffer = buffers_.front();
    Bitmap::Storage& storage = *buffer.storage;
    {
        Canvas canvas(storage.pixels.data(), width_, height_, scale_);
        draw(canvas);
    }  // the canvas flushes its drawing into the pixels as it goes
    storage.opaque.store(coversOpaquely ? 1 : -1, std::memory_order_relaxed);
    storage.shown.store(Bitmap::Storage::kUnknownBox, std::memory_order_relaxed);
    // The Bitmap shares the pixels; its last copy going marks them free again.
    buffer.holders->fetch_add(1, std::memory_order_relaxed);
    std::shared_ptr<const Bitmap::Storage> shared(buffer.storage.get(), [keep = buffer.storage, holders = buffer.holders](const Bitmap::Storage*) {
        holders->fetch_sub(1, std::memory_order_release);
    });
    return Bitmap(std::move(shared), scale_);
}

}  // namespace platform
