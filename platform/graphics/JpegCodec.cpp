#include "platform/graphics/JpegCodec.hpp"

#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>
#include <string>
#include <utility>

#include "platform/graphics/ExifBlock.hpp"
#include "platform/graphics/GraphicsError.hpp"

namespace platform {

namespace {

constexpr int kMaxDimension = 32768;

// TurboJPEG handles are not thread-safe; each thread keeps its own, plus an output buffer that is
// reused from frame to frame.
struct ThreadCodec {
    tjhandle compressorHandle = nullptr;
    tjhandle decompressorHandle = nullptr;
    unsigned char* buffer = nullptr;
    unsigned long capacity = 0;
    ~ThreadCodec() {
        if (compressorHandle) tjDestroy(compressorHandle);
        if (decompressorHandle) tjDestroy(decompressorHandle);
        if (buffer) tjFree(buffer);
    }
    tjhandle& compressor() { return made(compressorHandle, tjInitCompress); }
    tjhandle& decompressor() { return made(decompressorHandle, tjInitDecompress); }

private:
    // TurboJPEG answers NULL only when an allocation failed: that is running out, and the thread's
    // next call makes its handle again rather than finding the failure kept.
    static tjhandle& made(tjhandle& handle, tjhandle (*init)()) {
        if (!handle) handle = init();
        if (!handle) throw std::bad_alloc();
        return handle;
    }
};

ThreadCodec& codec() {
    thread_local ThreadCodec c;
    return c;
}

// After a TurboJPEG call that failed, with errno cleared before it: running out when malloc's errno
// says so (libjpeg-turbo says it only in its error text), else `code` with `detail` or the library's
// words. The handle is not used again: libjpeg-turbo leaves a header it could not read half read,
// and would take the thread's next picture for its rest.
[[noreturn]] void fail(tjhandle& handle, GraphicsError code, const char* detail = nullptr) {
    const bool ranOut = errno == ENOMEM;
    struct Destroyed {
        tjhandle handle;
        ~Destroyed() { tjDestroy(handle); }
    } failed{std::exchange(handle, nullptr)};
    if (ranOut) throw std::bad_alloc();
    raise(code, detail ? detail : tjGetErrorStr2(failed.handle));
}

int libjpegQuality(double quality) {
    if (std::isnan(quality)) raise(GraphicsError::invalidArgument, "JPEG quality is NaN");
    return static_cast<int>(std::clamp(std::lround(std::clamp(quality, 0.0, 1.0) * 100), 1L, 100L));
}

std::vector<std::uint8_t> compress(const std::uint8_t* pixels, int width, int height, std::size_t bytesPerRow,
                                   double quality, const JpegMetadata& metadata) {
    int q = libjpegQuality(quality);
    if (!pixels || width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension ||
        bytesPerRow < static_cast<std::size_t>(width) * 4 || bytesPerRow > static_cast<std::size_t>(INT32_MAX)) {
        raise(GraphicsError::invalidArgument, "JPEG of " + std::to_string(width) + " × " + std::to_string(height));
    }
    ThreadCodec& c = codec();
    tjhandle& compressor = c.compressor();
    std::vector<std::uint8_t> exif = ExifBlock::build(metadata);
    unsigned long needed = tjBufSize(width, height, TJSAMP_420);
    if (needed > c.capacity) {
        if (c.buffer) tjFree(c.buffer);
        c.buffer = tjAlloc(static_cast<int>(needed));
        c.capacity = c.buffer ? needed : 0;
        if (!c.buffer) throw std::bad_alloc();
    }
    unsigned long size = c.capacity;
    errno = 0;
    if (tjCompress2(compressor, pixels, width, static_cast<int>(bytesPerRow), height, TJPF_BGRA, &c.buffer, &size,
                    TJSAMP_420, q, TJFLAG_NOREALLOC) != 0) {
        fail(compressor, GraphicsError::encodingFailed);
    }
    const std::uint8_t* jpeg = c.buffer;
    std::vector<std::uint8_t> out;
    if (exif.empty()) {
        out.assign(jpeg, jpeg + size);
        return out;
    }
    // SOI, then the EXIF APP1 segment in place of the JFIF APP0 one, then the rest of the stream.
    std::size_t rest = 2;
    if (size > 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) rest = 4 + static_cast<std::size_t>((jpeg[4] << 8) | jpeg[5]);
    out.reserve(size - rest + exif.size() + 6);
    std::size_t segment = exif.size() + 2;
    out.insert(out.end(), {0xFF, 0xD8, 0xFF, 0xE1, static_cast<std::uint8_t>(segment >> 8),
                           static_cast<std::uint8_t>(segment & 0xFF)});
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), jpeg + rest, jpeg + size);
    return out;
}

}  // namespace

std::vector<std::uint8_t> JpegCodec::encode(const Bitmap& image, double quality, const JpegMetadata& metadata) {
    if (image.isEmpty()) raise(GraphicsError::invalidArgument, "empty bitmap");
    // Premultiplied ARGB32 in memory is B, G, R, A: the same bytes as opaque BGRA.
    return compress(image.data(), image.pixelWidth(), image.pixelHeight(), image.bytesPerRow(), quality, metadata);
}

std::vector<std::uint8_t> JpegCodec::encodeBGRA(const std::uint8_t* pixels, int width, int height,
                                                std::size_t bytesPerRow, double quality, const JpegMetadata& metadata) {
    return compress(pixels, width, height, bytesPerRow, quality, metadata);
}

Bitmap JpegCodec::decode(std::span<const std::uint8_t> jpeg, double scale) {
    tjhandle& decompressor = codec().decompressor();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (jpeg.size() > static_cast<std::size_t>(ULONG_MAX)) raise(GraphicsError::invalidImageData, "JPEG header");
    errno = 0;
    if (tjDecompressHeader3(decompressor, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace) != 0) {
        fail(decompressor, GraphicsError::invalidImageData, "JPEG header");
    }
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) {
        raise(GraphicsError::invalidImageData, "JPEG of " + std::to_string(width) + " × " + std::to_string(height));
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    errno = 0;
    if (tjDecompress2(decompressor, jpeg.data(), jpeg.size(), pixels.data(), width, width * 4, height, TJPF_BGRA, 0) != 0 &&
        tjGetErrorCode(decompressor) == TJERR_FATAL) {
        fail(decompressor, GraphicsError::invalidImageData);
    }
    return Bitmap::fromPremultipliedARGB(std::move(pixels), width, height, scale);
}

JpegMetadata JpegCodec::readMetadata(std::span<const std::uint8_t> jpeg) { return ExifBlock::read(jpeg); }

}  // namespace platform
