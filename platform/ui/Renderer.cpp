#include "platform/ui/Renderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/graphics/TextLayout.hpp"

namespace platform {

namespace {
// The pop that closes the group opened at `push` (or the end).
std::size_t endOfGroup(const std::vector<DisplayItem>& items, std::size_t push) {
    using Kind = DisplayItem::Kind;
    std::size_t depth = 0;
    for (std::size_t j = push + 1; j < items.size(); ++j) {
        Kind k = items[j].kind;
        if (k == Kind::pop) {
            if (depth == 0) return j;
            --depth;
        } else if (k == Kind::pushTransform || k == Kind::pushClip || k == Kind::pushLayer || k == Kind::pushShadow ||
                   k == Kind::pushProjection || k == Kind::pushMask) {
            ++depth;
        }
    }
    return items.size();
}
}  // namespace

void Renderer::render(const DisplayList& list, Canvas& canvas) {
    const auto& items = list.items();
    std::size_t i = 0;
    while (i < items.size()) {
        i = run(items, i, canvas);
        ++i;  // an unbalanced pop or mask marker at the top level is skipped
    }
}

// Draws items from `index` until the pop (or mask marker) that closes the current level; returns
// that item's index (or the end).
std::size_t Renderer::run(const std::vector<DisplayItem>& items, std::size_t index, Canvas& canvas) {
    using Kind = DisplayItem::Kind;
    std::size_t i = index;
    while (i < items.size()) {
        const DisplayItem& item = items[i];
        switch (item.kind) {
            case Kind::pop:
            case Kind::maskContent: return i;
            case Kind::pushTransform:
                canvas.save();
                canvas.concatenate(item.transform);
                i = run(items, i + 1, canvas);
                canvas.restore();
                break;
            case Kind::pushClip:
                canvas.save();
                canvas.clip(item.path, item.rule);
                i = run(items, i + 1, canvas);
                canvas.restore();
                break;
            case Kind::pushLayer:
                canvas.beginTransparencyLayer(item.opacity, item.blendMode);
                i = run(items, i + 1, canvas);
                canvas.endTransparencyLayer();
                break;
            case Kind::pushShadow:
                canvas.save();
                canvas.setShadow(Shadow{std::get<Color>(item.paint), item.radius, item.offset});
                canvas.beginTransparencyLayer();
                i = run(items, i + 1, canvas);
                canvas.endTransparencyLayer();
                canvas.restore();
                break;
            case Kind::pushProjection: {
                std::size_t end = endOfGroup(items, i);  // the content may not be drawn at all (edge-on)
                canvas.drawProjected([&](Canvas& c) { run(items, i + 1, c); }, item.projection, item.rect);
                i = end;
                break;
            }
            case Kind::pushMask: {
                std::size_t contentStart = i + 1;
                // Find the marker and the pop of this level without drawing.
                std::size_t depth = 0;
                std::size_t marker = items.size();
                std::size_t end = items.size();
                for (std::size_t j = contentStart; j < items.size(); ++j) {
                    Kind k = items[j].kind;
                    if (k == Kind::pushTransform || k == Kind::pushClip || k == Kind::pushLayer || k == Kind::pushShadow ||
                        k == Kind::pushProjection || k == Kind::pushMask) {
                        ++depth;
                    } else if (k == Kind::pop) {
                        if (depth == 0) {
                            end = j;
                            break;
                        }
                        --depth;
                    } else if (k == Kind::maskContent && depth == 0) {
                        marker = j;
                    }
                }
                canvas.drawMasked([&](Canvas& c) { run(items, contentStart, c); },
                                  [&](Canvas& c) {
                                      if (marker < end) run(items, marker + 1, c);
                                  });
                i = end;
                break;
            }
            case Kind::fill: canvas.fill(item.path, item.paint, item.rule); break;
            case Kind::stroke: canvas.stroke(item.path, item.paint, item.stroke); break;
            case Kind::text:
                if (item.text) canvas.drawText(*item.text, item.origin, item.paint);
                break;
            case Kind::image: drawImage(item, canvas); break;
            case Kind::svg: drawSvg(item, canvas); break;
            case Kind::custom:
                if (item.draw) {
                    canvas.save();
                    item.draw(canvas);
                    canvas.restore();
                }
                break;
        }
        if (i >= items.size()) return i;
        ++i;
    }
    return i;
}

void Renderer::drawImage(const DisplayItem& item, Canvas& canvas) {
    if (item.templateImage) {
        canvas.drawTemplateImage(item.bitmap, item.rect, item.paint, item.filter);
        return;
    }
    AffineTransform t = canvas.transformToPixels();
    // Scale once only where the picture lands axis-aligned; otherwise let the canvas transform it.
    if (t.b != 0 || t.c != 0 || t.a <= 0 || t.d <= 0) {
        canvas.drawImage(item.bitmap, item.rect, item.filter);
        return;
    }
    int width = static_cast<int>(std::lround(item.rect.width() * t.a));
    int height = static_cast<int>(std::lround(item.rect.height() * t.d));
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        (width == item.bitmap.pixelWidth() && height == item.bitmap.pixelHeight())) {
        canvas.drawImage(item.bitmap, item.rect, item.filter);
        return;
    }
    const Scaled* found = nullptr;
    for (const auto& s : scaled_) {
        if (s.source == item.bitmap.data() && s.sourceWidth == item.bitmap.pixelWidth() &&
            s.sourceHeight == item.bitmap.pixelHeight() && s.width == width && s.height == height && s.filter == item.filter) {
            found = &s;
            break;
        }
    }
    if (!found) {
        Canvas scaler(width, height, 1);
        scaler.drawImage(item.bitmap, Rect(0, 0, width, height), item.filter);
        if (scaled_.size() >= 4) scaled_.erase(scaled_.begin());
        scaled_.push_back({item.bitmap.data(), item.bitmap.pixelWidth(), item.bitmap.pixelHeight(), width, height,
                           item.filter, item.bitmap, scaler.makeBitmap()});
        found = &scaled_.back();
    }
    // Pixel for pixel at whole-pixel offsets, so the canvas copies instead of resampling.
    auto inverse = t.inverted();
    if (!inverse) return;
    double x = std::round(item.rect.minX() * t.a + t.tx);
    double y = std::round(item.rect.minY() * t.d + t.ty);
    canvas.save();
    canvas.concatenate(*inverse);
    canvas.drawImage(found->bitmap, Rect(x, y, width, height), ImageFilter::fast);
    canvas.restore();
}

void Renderer::drawSvg(const DisplayItem& item, Canvas& canvas) {
    if (!item.svgImage) return;
    const SvgImage& svg = *item.svgImage;
    Size natural = svg.intrinsicSize();
    if (natural.width <= 0 || natural.height <= 0 || item.rect.isEmpty()) return;
    double sx = item.rect.width() / natural.width;
    double sy = item.rect.height() / natural.height;
    if (item.templateImage) {
        AffineTransform t = canvas.transformToPixels();
        double pixelScale = std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
        Bitmap mask = svg.render(natural, std::max(1.0, pixelScale * std::max(sx, sy)));
        canvas.drawTemplateImage(mask, item.rect, item.paint);
        return;
    }
    // Stretched to the rectangle (the SVG itself keeps its aspect ratio when drawn).
    canvas.save();
    canvas.translate(item.rect.minX(), item.rect.minY());
    canvas.scaleBy(sx, sy);
    svg.draw(canvas, Rect(0, 0, natural.width, natural.height));
    canvas.restore();
}

}  // namespace platform
