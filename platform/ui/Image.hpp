#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bundle.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/SvgImage.hpp"
#include "platform/ui/View.hpp"

namespace platform {

// A picture: a bundle asset ("<name>.svg", else "<name>.png"), or a Bitmap. Drawn at its natural
// point size unless `resizable()`, then stretched to its frame. A template image is drawn as a mask
// in the foreground colour.
class Image : public PrimitiveValue<Image> {
public:
    enum class RenderingMode { original, templateMode };

    // An asset of `bundle` (the framework's bundle when none is given). A missing asset draws nothing
    // and has no size; it is reported once on standard error.
    explicit Image(std::string name, std::optional<Bundle> bundle = std::nullopt);
    // A symbol of the platform: the framework bundle's "<name>.svg" (e.g. "camera", "play.circle"),
    // drawn as a template.
    static Image systemName(const std::string& name);
    // A bitmap whose point size is its pixel size divided by `scale`.
    explicit Image(Bitmap bitmap, double scale = 1);

    Image resizable() const;
    Image renderingMode(RenderingMode mode) const;
    Image interpolation(ImageFilter filter) const;

    Size naturalSize() const;
    bool sameLayout(const Image& o) const { return isResizable == o.isResizable && naturalSize() == o.naturalSize(); }

    struct Asset {
        std::string name;
        std::optional<SvgImage> svg;
        Bitmap bitmap;
        Size size;
    };
    std::shared_ptr<const Asset> asset;
    bool isResizable = false;
    RenderingMode mode = RenderingMode::original;
    std::optional<ImageFilter> filter;
};

PLATFORM_UI_VALUE_ELSEWHERE(Image);

}  // namespace platform
