#include "platform/graphics/SvgImage.hpp"

#include <librsvg/rsvg.h>

#include <mutex>
#include <string>

#include "platform/foundation/FileManager.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/GraphicsError.hpp"

namespace platform {

struct SvgImage::Impl {
    RsvgHandle* handle = nullptr;
    Size size;
    std::mutex lock;  // an RsvgHandle is not thread-safe
    ~Impl() {
        if (handle) g_object_unref(handle);
    }
};

SvgImage SvgImage::load(const std::filesystem::path& path) {
    std::vector<std::uint8_t> data = FileManager::defaultManager().readData(path.string());
    try {
        return decode(data);
    } catch (const TypedError<GraphicsError>& e) {
        raise(e.code(), path.string() + ": " + e.message());
    }
}

SvgImage SvgImage::decode(std::span<const std::uint8_t> data) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(data.data(), data.size(), &error);
    if (!handle) {
        std::string message = error ? error->message : "SVG";
        if (error) g_error_free(error);
        raise(GraphicsError::invalidImageData, message);
    }
    auto impl = std::make_shared<Impl>();
    impl->handle = handle;
    double w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        if (hasViewBox) w = viewBox.width, h = viewBox.height;
    }
    impl->size = {w, h};
    return SvgImage(std::move(impl));
}

Size SvgImage::intrinsicSize() const { return impl_->size; }

Bitmap SvgImage::render(Size size, double scale) const {
    Canvas canvas = Canvas::ofSize(size, scale);
    draw(canvas, {0, 0, size.width, size.height});
    return canvas.makeBitmap();
}

void SvgImage::draw(Canvas& canvas, const Rect& rect) const {
    if (!rect.isFinite()) {
        canvas.refuse();
        return;
    }
    if (!canvas.drawable() || rect.isEmpty()) return;
    Rect r = rect.standardized();
    cairo_t* cr = canvas.context();
    canvas.withEffects(r.applying(canvas.transformToPixels()), [&] {
        std::lock_guard guard(impl_->lock);
        RsvgRectangle viewport{r.minX(), r.minY(), r.width(), r.height()};
        cairo_save(cr);
        rsvg_handle_render_document(impl_->handle, cr, &viewport, nullptr);
        cairo_restore(cr);
    });
}

}  // namespace platform
