/*
 * Draws a tinted blur over a view's bounds, with the tint chosen by style and one radius for all
 * styles.
 */
#include "platform/ui/VisualEffectView.hpp"

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/Path.hpp"

namespace platform {

double BlurEffect::radius() const { return 30; }

Color BlurEffect::tint() const {
    switch (style) {
        case BlurStyle::systemMaterialDark: return Color::rgb8(28, 28, 30, 0.72);
        case BlurStyle::systemMaterial:
        case BlurStyle::systemMaterialLight: break;
    }
    return Color::rgb8(242, 242, 247, 0.72);
}

VisualEffectView::VisualEffectView(std::optional<BlurEffect> effect, Rect frame)
    : PlatformView(frame), effect(effect) {}

std::uint64_t VisualEffectView::contentVersion() const {
    // Differs for each style and for no effect, and is not zero: no effect gives 1, systemMaterial
    // 2 + 8 = 10, systemMaterialDark 2 + 18 = 20.
    return effect ? 2 + static_cast<std::uint64_t>(effect->style) : 1;
}

void VisualEffectView::draw(Canvas& canvas) {
    if (!effect) return;
    const Rect area = bounds();
    if (area.isEmpty()) return;
    canvas.blur(area, effect->radius(), effect->tint());
}

}  // namespace platform
