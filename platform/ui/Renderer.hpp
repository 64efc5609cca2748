#pragma once
#include <cstdint>
#include <vector>

#include "platform/graphics/Canvas.hpp"
#include "platform/ui/DisplayList.hpp"

namespace platform {

// Replays display lists on a canvas. Keeps the bitmaps it scaled, so a picture drawn again at the
// same pixel size (a camera frame shown in several frames) is scaled once.
class Renderer {
public:
    void render(const DisplayList& list, Canvas& canvas);
    std::size_t scaledImageCount() const { return scaled_.size(); }

private:
    std::size_t run(const std::vector<DisplayItem>& items, std::size_t index, Canvas& canvas);
    void drawImage(const DisplayItem& item, Canvas& canvas);
    void drawSvg(const DisplayItem& item, Canvas& canvas);

    struct Scaled {
        const std::uint8_t* source;
        int sourceWidth;
        int sourceHeight;
        int width;
        int height;
        ImageFilter filter;
        Bitmap sourceKeepAlive;
        Bitmap bitmap;
    };
    std::vector<Scaled> scaled_;
};

}  // namespace platform
