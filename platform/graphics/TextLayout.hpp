#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Font.hpp"
#include "platform/graphics/Geometry.hpp"

typedef struct _cairo cairo_t;

namespace platform {

enum class TextAlignment { leading, center, trailing };

// Plain text laid out in one font: never interpreted as markup. Lines break at `maxWidth` (points)
// when one is given, between words where possible, else between characters (no hyphen is added);
// lines are aligned within the widest line.
// Measuring needs no canvas. A layout is used on the thread that made it.
class OVRIX_API TextLayout {
public:
    // A font that cannot be loaded for want of file descriptors throws a PosixError (EMFILE, ENFILE:
    // running out, platform::isExhaustion), one that cairo could not load for want of memory
    // std::bad_alloc; nothing of it is kept.
    TextLayout(std::string text, Font font, std::optional<double> maxWidth = std::nullopt,
               TextAlignment alignment = TextAlignment::leading);

    const std::string& text() const { return text_; }
    const Font& font() const { return font_; }
    // The box the lines take, in points (width of the widest line, height of all lines).
    Size size() const;
    int lineCount() const;
    // The width of each line, in points.
    std::vector<double> lineWidths() const;
    // Distances from the top of the box to the first and last lines' baselines.
    double firstBaseline() const;
    double lastBaseline() const;

private:
    friend class Canvas;
    void show(cairo_t* cr, Point origin) const;
    struct Impl;
    std::string text_;
    Font font_;
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
