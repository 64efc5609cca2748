/*
 * Layers a glyph over a circle that has no size of its own and fills the kSide frame.
 */
#include "ui/Components/Icons/HintIcon.hpp"

#include "platform/ui/Stacks.hpp"

namespace ovrix {

platform::AnyView HintIcon::onCircle(const platform::Color& circle, const platform::AnyView& glyph) {
    using namespace platform;
    return ZStack({Circle().fill(circle), glyph}).frame(kSide, kSide);
}

}  // namespace ovrix
