#pragma once

#include <optional>

#include "platform/graphics/Color.hpp"
#include "platform/ui/PlatformView.hpp"

namespace platform {

// Material styles of a blur, with the phone platform's numbers. `systemMaterial` follows the light or
// dark appearance; there is only the light appearance here.
enum class BlurStyle {
    systemMaterial = 8,
    systemMaterialLight = 13,
    systemMaterialDark = 18,
};

// What a blur style looks like: the blur radius (points) and the tint laid over the blurred backdrop.
struct BlurEffect {
    BlurStyle style = BlurStyle::systemMaterial;
    double radius() const;
    Color tint() const;
    bool operator==(const BlurEffect&) const = default;
};

// Blurs and tints what lies behind it (whatever was drawn before it in the same frame), within its
// bounds. Without an effect it draws nothing.
class VisualEffectView : public PlatformView {
public:
    explicit VisualEffectView(std::optional<BlurEffect> effect = std::nullopt, Rect frame = {});

    std::optional<BlurEffect> effect;

    bool readsBackdrop() const override { return true; }

protected:
    void draw(Canvas& canvas) override;
    // The effect's: over the same backdrop, the same effect draws the same.
    std::uint64_t contentVersion() const override;
};

}  // namespace platform
