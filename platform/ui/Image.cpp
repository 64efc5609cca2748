/*
 * Turns an asset name or a bitmap into a small value that points at shared, read-only picture
 * data. Named pictures go through one process-wide cache, while a bitmap gets an asset of its own
 * outside it. The modifier methods copy the value and change one setting, so the copies go on
 * sharing the asset. Its size is worked out once, when the asset is made.
 */
#include "platform/ui/Image.hpp"

#include <cstdio>
#include <map>
#include <mutex>

#include "platform/foundation/Exhaustion.hpp"

namespace platform {

namespace {
// Assets are read once per process and shared.
std::shared_ptr<const Image::Asset> loadAsset(const std::string& name, const Bundle& bundle) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Image::Asset>> cache;
    // The newline keeps path and name apart: without it "/a" with "bc" and "/ab" with "c" would
    // share an entry.
    std::string key = bundle.bundlePath() + "\n" + name;
    // Held through the load as well, so two threads asking for one name cannot both read the file.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto asset = std::make_shared<Image::Asset>();
    asset->name = name;
    try {
        if (auto svg = bundle.pathForResource(name, "svg")) {
            asset->svg = SvgImage::load(*svg);
            asset->size = asset->svg->intrinsicSize();
        } else if (auto png = bundle.pathForResource(name, "png")) {
            asset->bitmap = Bitmap::loadPNG(*png);
            asset->size = asset->bitmap.size();
        } else {
            std::fprintf(stderr, "Image: no image named \"%s\" in %s\n", name.c_str(), bundle.bundlePath().c_str());
        }
    } catch (const std::exception& e) {
        // Running out says nothing of the asset, which must not be kept as broken.
        if (isExhaustion(e)) throw;
        // A broken asset draws nothing, as a missing one does.
        std::fprintf(stderr, "Image: \"%s\" in %s: %s\n", name.c_str(), bundle.bundlePath().c_str(), e.what());
        // The load may have failed halfway, with a picture already set.
        asset->svg.reset();
        asset->bitmap = Bitmap();
        asset->size = {};
    }
    // Missing and broken assets are kept too, so they are neither looked for nor reported again.
    cache.emplace(key, asset);
    return asset;
}

}  // namespace

Image::Image(std::string name, std::optional<Bundle> bundle)
    : asset(loadAsset(name, bundle ? *bundle : Bundle::framework())) {}

Image::Image(Bitmap bitmap, double scale) {
    auto a = std::make_shared<Asset>();
    a->bitmap = scale == bitmap.scale() ? std::move(bitmap) : bitmap.withScale(scale);
    a->size = a->bitmap.size();
    asset = std::move(a);
}

Image Image::systemName(const std::string& name) {
    return Image(name).renderingMode(RenderingMode::templateMode);
}

Image Image::resizable() const {
    Image i = *this;
    i.isResizable = true;
    return i;
}

Image Image::renderingMode(RenderingMode m) const {
    Image i = *this;
    i.mode = m;
    return i;
}

Image Image::interpolation(ImageFilter f) const {
    Image i = *this;
    i.filter = f;
    return i;
}

Size Image::naturalSize() const { return asset ? asset->size : Size{}; }

}  // namespace platform
