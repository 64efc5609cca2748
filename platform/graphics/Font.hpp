#pragma once

#include <string>

#include "platform/foundation/Export.hpp"

namespace platform {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// The platform's text styles, at the fixed point sizes listed in docs/graphics.md.
enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout, caption };

// A font by family, size in points and weight. The system family is the bundled sans-serif face.
struct OVRIX_API Font {
    static constexpr const char* systemFamily = "DejaVu Sans";

    std::string family = systemFamily;
    double pointSize = 17;
    FontWeight weight = FontWeight::regular;

    static Font system(double pointSize, FontWeight weight = FontWeight::regular) {
        return {systemFamily, pointSize, weight};
    }
    static Font style(TextStyle style);
    static double styleSize(TextStyle style);
    static Font largeTitle() { return style(TextStyle::largeTitle); }
    static Font title() { return style(TextStyle::title); }
    static Font title2() { return style(TextStyle::title2); }
    static Font title3() { return style(TextStyle::title3); }
    static Font headline() { return style(TextStyle::headline); }
    static Font body() { return style(TextStyle::body); }
    static Font callout() { return style(TextStyle::callout); }
    static Font caption() { return style(TextStyle::caption); }

    Font withWeight(FontWeight w) const {
        Font f = *this;
        f.weight = w;
        return f;
    }
    Font bold() const { return withWeight(FontWeight::bold); }
    bool operator==(const Font&) const = default;
};

}  // namespace platform
