#include "platform/graphics/SvgImage.hpp"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <list>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

#include "platform/foundation/FileManager.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/DrawingCounts.hpp"
#include "platform/graphics/GraphicsError.hpp"

namespace platform {

namespace {

// librsvg says cairo ran out as "rendering error: NoMemory", and its own refusals to allocate as "out
// of memory: …". Such a rendering is not the document's fault: it would come out whole another time,
// so it is never kept. (Its other failures are the document's own, the same each time.)
bool namesRunningOut(const GError* error) {
    const std::string_view message = error && error->message ? error->message : "";
    return message.find("NoMemory") != std::string_view::npos || message.find("out of memory") != std::string_view::npos;
}

}  // namespace

struct SvgImage::Impl {
    struct Rendered {
        Size size;
        double scale;
        Bitmap bitmap;
    };
    // Icons are rendered at the same few sizes frame after frame: the last few renderings, newest first.
    static constexpr std::size_t keptRenderings = 4;

    RsvgHandle* handle = nullptr;
    Size size;
    std::mutex lock;  // an RsvgHandle is not thread-safe
    std::mutex renderedLock;
    std::list<Rendered> rendered;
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
    const auto same = [&](const Impl::Rendered& r) {
        return r.size.width == size.width && r.size.height == size.height && r.scale == scale;
    };
    {
        std::lock_guard guard(impl_->renderedLock);
        auto& kept = impl_->rendered;
        if (auto it = std::find_if(kept.begin(), kept.end(), same); it != kept.end()) {
            kept.splice(kept.begin(), kept, it);
            return it->bitmap;
        }
    }
    Canvas canvas = Canvas::ofSize(size, scale);
    draw(canvas, {0, 0, size.width, size.height});
    Bitmap bitmap = canvas.makeBitmap();
    std::lock_guard guard(impl_->renderedLock);
    auto& kept = impl_->rendered;
    if (std::find_if(kept.begin(), kept.end(), same) == kept.end()) {
        kept.push_front({size, scale, bitmap});
        if (kept.size() > Impl::keptRenderings) kept.pop_back();
    }
    return bitmap;
}

void SvgImage::draw(Canvas& canvas, const Rect& rect) const {
    if (!rect.isFinite()) {
        canvas.refuse();
        return;
    }
    if (!canvas.drawable() || rect.isEmpty()) return;
    Rect r = rect.standardized();
    cairo_t* cr = canvas.context();
    bool ranOut = false;
    canvas.withEffects(r.applying(canvas.transformToPixels()), [&] {
        std::lock_guard guard(impl_->lock);
        RsvgRectangle viewport{r.minX(), r.minY(), r.width(), r.height()};
        cairo_save(cr);
        ++DrawingCounts::ofThisThread().svgRenderings;
        GError* error = nullptr;
        if (!rsvg_handle_render_document(impl_->handle, cr, &viewport, &error)) ranOut = namesRunningOut(error);
        if (error) g_error_free(error);
        cairo_restore(cr);
    });
    // Thrown once the canvas has composited and recovered: what was drawn is not the document.
    if (ranOut) throw std::bad_alloc();
}

}  // namespace platform
