/*
 * Turns a particle's kind into its names and its image. The id does double duty: for a built-in
 * shape it is also the key of the bundle lookup, so changing one of those strings changes which
 * asset is loaded. Vector assets are rasterised here, while bitmap assets are returned as they
 * are.
 */
#include "ui/Confetti/Models/ConfettiParticle.hpp"

#include "Shared/OvrixBundle.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Screen.hpp"

namespace ovrix {

std::string ConfettiParticle::id() const {
    switch (kind_) {
        case Kind::custom: return "custom_image";
        case Kind::arc: return "arc";
        case Kind::star: return "star";
        case Kind::heart: return "heart";
        case Kind::circle: return "circle";
        case Kind::triangle: return "triangle";
        case Kind::polygon: return "polygon";
    }
    return {};
}

std::string ConfettiParticle::debugName() const {
    switch (kind_) {
        case Kind::custom: return "Custom Image";
        case Kind::arc: return "Arc";
        case Kind::star: return "Star";
        case Kind::heart: return "Heart";
        case Kind::circle: return "Circle";
        case Kind::triangle: return "Triangle";
        case Kind::polygon: return "Polygon";
    }
    return {};
}

platform::Bitmap ConfettiParticle::image() const { return Images::particles_icon(*this); }

platform::Bitmap Images::particles_icon(const ConfettiParticle& particle) {
    // Must come before the lookup, which would otherwise search the bundle for "custom_image".
    if (particle.kind() == ConfettiParticle::Kind::custom) return particle.customImage();
    // The bundle's image by name, as an image view would show it (a missing one is reported once).
    const platform::Image named(particle.id(), ovrixBundle());
    const auto& asset = *named.asset;
    if (asset.svg) {
        const platform::Size size = asset.svg->intrinsicSize();
        // Written as a negated > so that a NaN side is turned away along with zero and negative
        // ones.
        if (!(size.width > 0) || !(size.height > 0)) return {};
        return asset.svg->render(size, platform::Screen::main().scale());
    }
    return asset.bitmap;
}

}  // namespace ovrix
