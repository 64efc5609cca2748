/*
 * Builds fonts from an explicit size or a family name, and resolves any font to the size, weight
 * and family it is drawn with. Nothing resolved is stored: the accessors work it out on each call
 * from the optional style and weight, and the description is put together from their results.
 */
#include "platform/ui/Font.hpp"

#include <cstdio>

namespace platform {

namespace {
double styleSize(Font::TextStyle style) {
    switch (style) {
        case Font::TextStyle::largeTitle: return 34;
        case Font::TextStyle::title: return 28;
        case Font::TextStyle::title2: return 22;
        case Font::TextStyle::title3: return 20;
        case Font::TextStyle::headline: return 17;
        case Font::TextStyle::subheadline: return 15;
        case Font::TextStyle::body: return 17;
        case Font::TextStyle::callout: return 16;
        case Font::TextStyle::footnote: return 13;
        case Font::TextStyle::caption: return 12;
        case Font::TextStyle::caption2: return 11;
    }
    // Reached only by a value outside the enumerators; it falls back to the body size.
    return 17;
}

const char* weightName(Font::Weight w) {
    switch (w) {
        case Font::Weight::ultraLight: return "ultraLight";
        case Font::Weight::thin: return "thin";
        case Font::Weight::light: return "light";
        case Font::Weight::regular: return "regular";
        case Font::Weight::medium: return "medium";
        case Font::Weight::semibold: return "semibold";
        case Font::Weight::bold: return "bold";
        case Font::Weight::heavy: return "heavy";
        case Font::Weight::black: return "black";
    }
    return "regular";
}
}  // namespace

Font Font::system(double size, Weight weight, Design design) {
    Font f;
    f.size_ = size;
    f.weight_ = weight;
    f.design_ = design;
    return f;
}

// Leaves the weight unset, so it resolves to regular until weight() sets one.
Font Font::custom(std::string family, double size) {
    Font f;
    f.size_ = size;
    f.family_ = std::move(family);
    return f;
}

double Font::pointSize() const { return style_ ? styleSize(*style_) : size_; }

// An explicit weight wins over the style's own: headline() gives semibold,
// headline().weight(Weight::light) gives light.
Font::Weight Font::resolvedWeight() const {
    if (weight_) return *weight_;
    return style_ == TextStyle::headline ? Weight::semibold : Weight::regular;
}

std::string Font::family() const {
    // A named family overrides the design; otherwise rounded shares the standard design's family.
    if (!family_.empty()) return family_;
    switch (design_) {
        case Design::serif: return "DejaVu Serif";
        case Design::monospaced: return "DejaVu Sans Mono";
        case Design::standard:
        case Design::rounded: return "DejaVu Sans";
    }
    return "DejaVu Sans";
}

std::string Font::description() const {
    char size[32];
    // %g drops trailing zeros, so headline() reads "17 semibold" and a regular 12.5 reads "12.5
    // regular".
    std::snprintf(size, sizeof size, "%g", pointSize());
    return std::string(size) + " " + weightName(resolvedWeight());
}

}  // namespace platform
