/*
 * Builds, inspects and encodes images held as premultiplied 32-bit words. The factories check the
 * size, fill a fresh Storage and hand it to a Bitmap, which from then on only reads the pixels;
 * PNG data goes through a Cairo surface and joins the same path. Opacity and the shown box are
 * found by scanning on first request and then cached in atomics of the shared Storage, so copies
 * profit from one another's scans.
 */
#include "platform/graphics/Bitmap.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/foundation/FileManager.hpp"
#include "platform/graphics/GraphicsError.hpp"

namespace platform {

namespace {

// Packs alpha into the top byte, then red, green and blue. Adding 127 before the division rounds
// to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
std::uint32_t premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    auto mul = [a](std::uint8_t c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
    return (static_cast<std::uint32_t>(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

struct PngReader {
    std::span<const std::uint8_t> data;
    std::size_t offset = 0;
    // Cairo calls this for each chunk it wants. A request for more than is left fails without
    // copying, so offset never passes the end of data and the subtraction cannot wrap.
    static cairo_status_t read(void* closure, unsigned char* out, unsigned int length) {
        auto* self = static_cast<PngReader*>(closure);
        if (self->data.size() - self->offset < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, self->data.data() + self->offset, length);
        self->offset += length;
        return CAIRO_STATUS_SUCCESS;
    }
};

}  // namespace

double Bitmap::checkedScale(double scale) {
    // The finiteness test is needed besides the sign test, because NaN <= 0 is false.
    if (!std::isfinite(scale) || scale <= 0) raise(GraphicsError::invalidSize, "scale " + std::to_string(scale));
    return scale;
}

// Dividing the limit instead of multiplying the sides keeps the check itself from overflowing: at
// width 10, up to 2147483647 / 4 / 10 = 53687091 rows pass. Zero sides are allowed, and width > 0
// guards the division.
void Bitmap::checkSize(int width, int height) {
    // Rows are addressed with int strides by the renderer.
    if (width < 0 || height < 0 || (width > 0 && height > std::numeric_limits<int>::max() / 4 / width)) {
        raise(GraphicsError::invalidSize, std::to_string(width) + " × " + std::to_string(height));
    }
}

Bitmap Bitmap::fromPremultipliedARGB(std::vector<std::uint8_t> pixels, int width, int height, double scale) {
    checkSize(width, height);
    // The sides are known not to be negative here, so the casts keep their values. The opaque flag
    // stays at -1, leaving the scan to isOpaque.
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        raise(GraphicsError::invalidSize, "buffer of " + std::to_string(pixels.size()) + " bytes for " +
                                              std::to_string(width) + " × " + std::to_string(height));
    }
    auto storage = std::make_shared<Storage>();
    storage->width = width;
    storage->height = height;
    storage->pixels = std::move(pixels);
    return Bitmap(std::move(storage), checkedScale(scale));
}

Bitmap Bitmap::fromBGRA(const std::uint8_t* pixels, int width, int height, std::size_t bytesPerRow, double scale) {
    checkSize(width, height);
    // Source rows may be longer than width × 4 bytes; the excess is skipped. A null pointer is
    // accepted only when the width is 0.
    if (width > 0 && (pixels == nullptr || bytesPerRow < static_cast<std::size_t>(width) * 4)) {
        raise(GraphicsError::invalidSize, "rows of " + std::to_string(bytesPerRow) + " bytes");
    }
    auto storage = std::make_shared<Storage>();
    storage->width = width;
    storage->height = height;
    std::size_t row = static_cast<std::size_t>(width) * 4;
    storage->pixels.resize(row * static_cast<std::size_t>(height));
    bool opaque = true;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = pixels + bytesPerRow * static_cast<std::size_t>(y);
        std::uint8_t* dst = storage->pixels.data() + row * static_cast<std::size_t>(y);
        // The whole row is copied first, which is already right for opaque pixels; the loop below
        // rewrites just those with a lower alpha and notes that one was met.
        std::memcpy(dst, src, row);
        for (int x = 0; x < width; ++x) {
            std::uint8_t a = src[4 * x + 3];
            if (a != 0xFF) {
                opaque = false;
                std::uint32_t w = premultiplied(src[4 * x + 2], src[4 * x + 1], src[4 * x], a);
                std::memcpy(dst + 4 * x, &w, 4);
            }
        }
    }
    storage->opaque = opaque ? 1 : 0;
    return Bitmap(std::move(storage), checkedScale(scale));
}

Bitmap Bitmap::filled(int width, int height, Color color, double scale) {
    checkSize(width, height);
    auto clamp8 = [](double v) {
        // NaN has to be replaced before the clamp, which would pass it through to lround. A
        // component of 0.5 becomes 127.5 and rounds to 128.
        return static_cast<std::uint8_t>(std::lround(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0) * 255));
    };
    std::uint32_t w = premultiplied(clamp8(color.red), clamp8(color.green), clamp8(color.blue), clamp8(color.alpha));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) std::memcpy(pixels.data() + i, &w, 4);
    return fromPremultipliedARGB(std::move(pixels), width, height, scale);
}

namespace {
// Takes over the surface and destroys it on the failing path as well as on the normal one.
Bitmap bitmapFromSurface(cairo_surface_t* surface, double scale, const std::string& what) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        raise(GraphicsError::invalidImageData, what);
    }
    // PNGs arrive as ARGB32 or RGB24; draw into ARGB32 so the layout is always the same.
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    // The target draws straight into the vector's memory, so it must be destroyed before the
    // vector is moved away below.
    cairo_surface_t* target = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    cairo_t* cr = cairo_create(target);
    // SOURCE replaces the target's pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    cairo_surface_destroy(surface);
    return Bitmap::fromPremultipliedARGB(std::move(pixels), w, h, scale);
}
}  // namespace

Bitmap Bitmap::loadPNG(const std::filesystem::path& path, double scale) {
    std::vector<std::uint8_t> data = FileManager::defaultManager().readData(path.string());
    try {
        return decodePNG(data, scale);
    } catch (const TypedError<GraphicsError>& e) {
        // Rethrows the same code with the path as detail, in place of the generic text from
        // decoding. Errors from reading the file lie outside the try and pass unchanged.
        raise(e.code(), path.string());
    }
}

Bitmap Bitmap::decodePNG(std::span<const std::uint8_t> data, double scale) {
    // Checked up front so that a bad scale is reported before any decoding is done.
    checkedScale(scale);
    PngReader reader{data};
    // The reader can live on the stack because Cairo pulls the whole stream during this call.
    return bitmapFromSurface(cairo_image_surface_create_from_png_stream(&PngReader::read, &reader), scale, "PNG");
}

bool Bitmap::isOpaque() const {
    if (!storage_) return false;
    // Relaxed order is enough: the flag depends on pixels that no longer change, and it publishes
    // no other data.
    std::int8_t known = storage_->opaque.load(std::memory_order_relaxed);
    if (known < 0) {
        const auto* words = reinterpret_cast<const std::uint32_t*>(storage_->pixels.data());
        const std::size_t count = static_cast<std::size_t>(storage_->width) * static_cast<std::size_t>(storage_->height);
        // Alphas ANDed a block at a time (vectorized), stopping at the first block with a pixel that shows through.
        constexpr std::size_t kBlock = 256;
        std::size_t i = 0;
        std::uint32_t all = 0xFF000000u;
        // With 600 pixels, two blocks cover 512 and the loop below takes the remaining 88 singly.
        // A clear alpha bit in any block ends both loops.
        for (; i + kBlock <= count && all == 0xFF000000u; i += kBlock) {
            std::uint32_t block = 0xFF000000u;
            for (std::size_t j = 0; j < kBlock; ++j) block &= words[i + j];
            all = block & 0xFF000000u;
        }
        for (; i < count && all == 0xFF000000u; ++i) all &= words[i] & 0xFF000000u;
        known = all == 0xFF000000u ? 1 : 0;
        storage_->opaque.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

namespace {

// Transparent pixels are all-zero words. The words are ORed a block at a time (vectorized) before
// one is looked at alone: most pixels of a picture with margins are transparent.
constexpr int kShownBlock = 16;

bool anyShown(const std::uint32_t* words, int count) {
    std::uint32_t all = 0;
    for (int i = 0; i < count; ++i) all |= words[i];
    return all != 0;
}

// The first column in [from, to) that shows, or `to`.
int firstShown(const std::uint32_t* row, int from, int to) {
    // Blocks are skipped while blank, then single pixels: with the first shown column at 20 of 40,
    // x jumps to 16 and steps to 20.
    int x = from;
    while (x + kShownBlock <= to && !anyShown(row + x, kShownBlock)) x += kShownBlock;
    while (x < to && row[x] == 0) ++x;
    return x;
}

// The last column in [from, to) that shows, or from - 1.
int lastShown(const std::uint32_t* row, int from, int to) {
    // Here x is an excluded end, so the pixel tested is x - 1; a blank range brings x down to
    // from.
    int x = to;
    while (x - kShownBlock >= from && !anyShown(row + x - kShownBlock, kShownBlock)) x -= kShownBlock;
    while (x > from && row[x - 1] == 0) --x;
    return x - 1;
}

}  // namespace

Bitmap::Box Bitmap::shownBox() const {
    if (!storage_) return {};
    const std::uint64_t known = storage_->shown.load(std::memory_order_relaxed);
    if (known != Storage::kUnknownBox) {
        // Unpacks left, top, right and bottom from the lowest 16 bits upwards, the order in which
        // they are stored below.
        return {static_cast<int>(known & 0xFFFF), static_cast<int>((known >> 16) & 0xFFFF), static_cast<int>((known >> 32) & 0xFFFF),
                static_cast<int>(known >> 48)};
    }
    const int width = storage_->width, height = storage_->height;
    const auto* words = reinterpret_cast<const std::uint32_t*>(storage_->pixels.data());
    auto row = [&](int y) { return words + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); };
    auto rowShows = [&](int y) { return firstShown(row(y), 0, width) < width; };
    Box box;
    int top = 0, bottom = height;
    while (top < height && !rowShows(top)) ++top;
    while (bottom > top && !rowShows(bottom - 1)) --bottom;
    // If no row shows, top has run up to height and the box stays all zeros.
    if (top < bottom) {
        // Each row is looked at only outside the columns found so far.
        int left = width, right = 0;
        for (int y = top; y < bottom; ++y) {
            const std::uint32_t* r = row(y);
            // Columns only widen: after a row showing 30 to 49, left is 30 and right is 50, so the
            // next row is searched in 0 to 29 and from 50 on. A blank search returns 30 and 49 +
            // 1, changing nothing.
            left = firstShown(r, 0, left);
            right = lastShown(r, right, width) + 1;
        }
        box = {left, top, right, bottom};
    }
    // Larger sides do not fit 16 bits, so their box is recomputed on each call. A stored box
    // cannot equal kUnknownBox, since it is either all zeros or has left below right.
    if (width <= 0xFFFF && height <= 0xFFFF) {
        storage_->shown.store(static_cast<std::uint64_t>(box.left) | static_cast<std::uint64_t>(box.top) << 16 |
                                  static_cast<std::uint64_t>(box.right) << 32 | static_cast<std::uint64_t>(box.bottom) << 48,
                              std::memory_order_relaxed);
    }
    return box;
}

Pixel Bitmap::pixel(int x, int y) const {
    // An empty bitmap fails here for every coordinate, so data() is not null below.
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) {
        raise(GraphicsError::invalidArgument, "pixel " + std::to_string(x) + ", " + std::to_string(y));
    }
    std::uint32_t w;
    std::memcpy(&w, data() + bytesPerRow() * static_cast<std::size_t>(y) + 4 * static_cast<std::size_t>(x), 4);
    std::uint8_t a = static_cast<std::uint8_t>(w >> 24);
    // Also keeps the division below from dividing by zero.
    if (a == 0) return {0, 0, 0, 0};
    // Undoes the premultiplication with rounding, though not always exactly: 200 at alpha 128 was
    // stored as 100 and comes back as (25500 + 64) / 128 = 199. The minimum catches colours stored
    // above their alpha.
    auto un = [a](std::uint32_t c) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)); };
    return {un((w >> 16) & 0xFF), un((w >> 8) & 0xFF), un(w & 0xFF), a};
}

Bitmap Bitmap::withScale(double scale) const {
    // Shares the storage, so cached scan results carry over too.
    return Bitmap(storage_, checkedScale(scale));
}

Bitmap Bitmap::flippedHorizontally() const {
    if (!storage_) return *this;
    auto storage = std::make_shared<Storage>();
    storage->width = storage_->width;
    storage->height = storage_->height;
    storage->pixels = storage_->pixels;
    // Mirroring leaves the alphas as they are, so the flag (or -1) stays valid. The shown box
    // would move, so it is left unknown in the new storage.
    storage->opaque = storage_->opaque.load(std::memory_order_relaxed);
    auto* words = reinterpret_cast<std::uint32_t*>(storage->pixels.data());
    for (int y = 0; y < storage->height; ++y) {
        std::reverse(words + static_cast<std::size_t>(y) * storage->width,
                     words + static_cast<std::size_t>(y + 1) * storage->width);
    }
    return Bitmap(std::move(storage), scale_);
}

std::vector<std::uint8_t> Bitmap::encodePNG() const {
    std::vector<std::uint8_t> out;
    if (isEmpty()) raise(GraphicsError::encodingFailed, "empty bitmap");
    // Cairo only reads the source pixels here.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(data()),
                                                                   CAIRO_FORMAT_ARGB32, pixelWidth(), pixelHeight(),
                                                                   static_cast<int>(bytesPerRow()));
    // Captures nothing, so it converts to the plain function pointer Cairo takes; the output
    // vector arrives through closure.
    auto write = [](void* closure, const unsigned char* bytes, unsigned int length) {
        auto* sink = static_cast<std::vector<std::uint8_t>*>(closure);
        sink->insert(sink->end(), bytes, bytes + length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, write, &out);
    // Released before the status is examined, so that raising does not leak the surface.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) raise(GraphicsError::encodingFailed, cairo_status_to_string(status));
    return out;
}

void Bitmap::writePNG(const std::filesystem::path& path) const {
    // Encoding comes first, so if it fails no write is attempted.
    auto data = encodePNG();
    FileManager::defaultManager().writeData(path.string(), std::span<const std::uint8_t>(data),
                                            FileManager::WriteOptions{});
}

}  // namespace platform
