/*
 * Sizes and draws a picture, either vector or bitmap. Template mode passes the foreground colour
 * as a tint; otherwise the picture keeps its own colours.
 */
#include "platform/ui/detail/ImagePrimitive.hpp"

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

namespace {
// Large pictures (a camera frame) are scaled with the fast filter: bilinear costs most of a frame.
constexpr double kLargePixelCount = 500'000;
}  // namespace

namespace ui_detail {

Size ImagePrimitive::sizeThatFits(Node&, ProposedSize proposal) const {
    if (!isResizable) return naturalSize();
    // Only a resizable image follows the proposal; its natural size fills in any unspecified side.
    return proposal.replacingUnspecified(naturalSize());
}

void ImagePrimitive::draw(Node& node, DisplayListBuilder& builder) const {
    if (!asset) return;
    const Rect& f = node.frame();
    Paint foreground = builder.foregroundColor(node);
    const Paint* tint = mode == RenderingMode::templateMode ? &foreground : nullptr;
    if (asset->svg) {
        builder.svg(asset->svg, f, tint);
        return;
    }
    if (asset->bitmap.isEmpty()) return;
    // Multiplying as doubles keeps large dimensions from overflowing an integer.
    double pixels = double(asset->bitmap.pixelWidth()) * double(asset->bitmap.pixelHeight());
    // An explicit filter wins. Otherwise 1000x500 is exactly at the limit and stays bilinear,
    // while 1280x720 uses the fast filter.
    ImageFilter chosen = filter.value_or(pixels > kLargePixelCount ? ImageFilter::fast : ImageFilter::bilinear);
    builder.image(asset->bitmap, f, chosen, tint);
}

void ImagePrimitive::describe(const Node&, std::string& out) const {
    if (asset && !asset->name.empty()) out += " \"" + asset->name + "\"";
}

bool ImagePrimitive::hitsContent(const Node& node, Point p) const { return node.frame().contains(p); }

}  // namespace ui_detail

PLATFORM_UI_VALUE_HERE(Image, ui_detail::ImagePrimitive);

}  // namespace platform
