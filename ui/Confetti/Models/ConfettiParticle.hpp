#pragma once

#include <string>

#include "platform/graphics/Bitmap.hpp"

namespace ovrix {

// A confetti shape: one of the six built-in shapes, whose images come from the framework bundle,
// or an image of the caller's. Not comparable.
class ConfettiParticle {
public:
    enum class Kind { custom, arc, star, heart, circle, triangle, polygon };

    static ConfettiParticle custom(platform::Bitmap image) { return ConfettiParticle(Kind::custom, std::move(image)); }
    static ConfettiParticle arc() { return ConfettiParticle(Kind::arc); }
    static ConfettiParticle star() { return ConfettiParticle(Kind::star); }
    static ConfettiParticle heart() { return ConfettiParticle(Kind::heart); }
    static ConfettiParticle circle() { return ConfettiParticle(Kind::circle); }
    static ConfettiParticle triangle() { return ConfettiParticle(Kind::triangle); }
    static ConfettiParticle polygon() { return ConfettiParticle(Kind::polygon); }

    Kind kind() const { return kind_; }
    // "custom_image" for any custom image, else the shape's name, which is also its image's name.
    std::string id() const;
    std::string debugName() const;
    // The carried image, or the bundle's image of the shape (looked up on every read); never
    // absent: a missing asset gives an empty image.
    platform::Bitmap image() const;
    // The image a custom particle carries (empty for the built-in shapes).
    const platform::Bitmap& customImage() const { return customImage_; }

private:
    explicit ConfettiParticle(Kind kind, platform::Bitmap image = {}) : kind_(kind), customImage_(std::move(image)) {}
    Kind kind_;
    platform::Bitmap customImage_;
};

// The namespace of the particle image lookup.
struct Images {
    // A custom particle's image unchanged; for a built-in shape, the framework bundle's image named by
    // its id, at the screen's scale; an empty image when the bundle has none.
    static platform::Bitmap particles_icon(const ConfettiParticle& particle);
};

}  // namespace ovrix
