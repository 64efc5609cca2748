/*
 * Packs a shape view's plain colour and shape data into one list of numbers and reads them back.
 */
#include "platform/ui/detail/ShapeViewPrimitive.hpp"

namespace platform {

namespace ui_detail {

void ShapeViewPrimitive::animatableValues(AnimatableData& out) const {
    if (const auto* c = std::get_if<Color>(&style)) out.push(*c);
    shape.appendValues(out);
}

void ShapeViewPrimitive::setAnimatableValues(const AnimatableData& v) {
    std::size_t i = 0;
    if (std::holds_alternative<Color>(style)) {
        style = v.colorAt(0);
        // A colour fills slots 0 to 3, so the shape's values start at 4; without one they start at
        // 0.
        i = 4;
    }
    shape = shape.withValues(v, i);
}

}  // namespace ui_detail

PLATFORM_UI_VALUE_HERE(ShapeView, ui_detail::ShapeViewPrimitive);

}  // namespace platform
