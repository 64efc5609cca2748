/*
 * Maps text styles to point sizes and builds system fonts from them; headline and body share 17
 * points and differ in weight.
 */
#include "platform/graphics/Font.hpp"

namespace platform {

double Font::styleSize(TextStyle style) {
    switch (style) {
        case TextStyle::largeTitle: return 34;
        case TextStyle::title: return 28;
        case TextStyle::title2: return 22;
        case TextStyle::title3: return 20;
        case TextStyle::headline: return 17;
        case TextStyle::body: return 17;
        case TextStyle::callout: return 16;
        case TextStyle::caption: return 12;
    }
    // Reached only by a value outside the enumeration.
    return 17;
}

Font Font::style(TextStyle style) {
    return system(styleSize(style), style == TextStyle::headline ? FontWeight::semibold : FontWeight::regular);
}

}  // namespace platform
