#include "platform/ui/detail/TextPrimitive.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

namespace {
// Laid-out text kept in the node: measuring with Pango is the costly part of a text view.
struct TextCache {
    std::string text;
    Font font;
    TextAlignment alignment = TextAlignment::leading;
    std::optional<int> lineLimit;
    std::vector<std::pair<std::optional<double>, std::shared_ptr<const TextLayout>>> layouts;
};


bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::string withoutTrailingBlanks(std::string s) {
    while (!s.empty() && isBlank(s.back())) s.pop_back();
    return s;
}

// The text laid out in at most `limit` lines, as the phone's tail truncation does: the lines before
// the last one break as they would without a limit; the last one holds the rest of the text (up to
// its paragraph's end), cut between characters where "…" still fits after it.
class LineLimiter {
public:
    LineLimiter(const std::string& text, const Font& font, std::optional<double> width, TextAlignment alignment, int lines)
        : text_(text), font_(font), width_(width), alignment_(alignment), lines_(lines) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts_.push_back(i);
        }
        starts_.push_back(text.size());
    }

    std::shared_ptr<const TextLayout> layout() const {
        std::optional<std::size_t> lastLine = lastLineStart();
        if (lastLine) {
            auto cut = lay(text_.substr(0, *lastLine) + lastLineText(*lastLine));
            if (cut->lineCount() <= lines_) return cut;
        }
        return shortestFallback();
    }

private:
    std::shared_ptr<const TextLayout> lay(const std::string& s, std::optional<double> width) const {
        return std::make_shared<const TextLayout>(s, font_, width, alignment_);
    }
    std::shared_ptr<const TextLayout> lay(const std::string& s) const { return lay(s, width_); }
    int linesOf(std::size_t end) const { return lay(text_.substr(0, end))->lineCount(); }

    // Where the last allowed line starts in the unlimited layout: the first word that a layout ending
    // with it puts on that line. Absent when a word wider than a line is broken there (the words'
    // own lines cannot tell where).
    std::optional<std::size_t> lastLineStart() const {
        if (lines_ <= 1) return 0;
        std::vector<std::pair<std::size_t, std::size_t>> words;  // [start, end)
        for (std::size_t i = 0; i < text_.size();) {
            while (i < text_.size() && isBlank(text_[i])) ++i;
            std::size_t begin = i;
            while (i < text_.size() && !isBlank(text_[i])) ++i;
            if (i > begin) words.emplace_back(begin, i);
        }
        std::size_t low = 0, high = words.size();  // the first word whose end reaches the last line
        while (low < high) {
            std::size_t mid = low + (high - low) / 2;
            if (linesOf(words[mid].second) >= lines_) {
                high = mid;
            } else {
                low = mid + 1;
            }
        }
        if (low >= words.size()) return std::nullopt;
        const auto [begin, end] = words[low];
        if (width_ && lay(text_.substr(begin, end - begin), std::nullopt)->size().width > *width_) return std::nullopt;
        return begin;
    }

    // The last line: the longest beginning of the rest of its paragraph that fits with "…".
    std::string lastLineText(std::size_t from) const {
        std::size_t paragraphEnd = text_.find('\n', from);
        if (paragraphEnd == std::string::npos) paragraphEnd = text_.size();
        auto cutAt = [&](std::size_t end) { return withoutTrailingBlanks(text_.substr(from, end - from)) + "\u2026"; };
        auto fits = [&](std::size_t end) { return lay(cutAt(end))->lineCount() <= 1; };
        if (fits(paragraphEnd)) return cutAt(paragraphEnd);
        // Character starts between `from` and the paragraph's end: the last that fits.
        auto first = std::lower_bound(starts_.begin(), starts_.end(), from);
        auto last = std::lower_bound(starts_.begin(), starts_.end(), paragraphEnd);
        std::size_t low = 0, high = static_cast<std::size_t>(last - first);  // fits(low), !fits(high)
        while (high - low > 1) {
            std::size_t mid = low + (high - low) / 2;
            if (fits(first[mid])) {
                low = mid;
            } else {
                high = mid;
            }
        }
        return cutAt(first[low]);
    }

    // The longest beginning of the whole text that fits in the lines with "…".
    std::shared_ptr<const TextLayout> shortestFallback() const {
        auto cutAt = [&](std::size_t k) { return lay(withoutTrailingBlanks(text_.substr(0, starts_[k])) + "\u2026"); };
        std::size_t low = 0, high = starts_.size() - 1;
        std::shared_ptr<const TextLayout> best = cutAt(0);
        while (high - low > 1) {
            std::size_t mid = low + (high - low) / 2;
            auto candidate = cutAt(mid);
            if (candidate->lineCount() <= lines_) {
                low = mid;
                best = std::move(candidate);
            } else {
                high = mid;
            }
        }
        return best;
    }

    const std::string& text_;
    const Font& font_;
    std::optional<double> width_;
    TextAlignment alignment_;
    int lines_;
    std::vector<std::size_t> starts_;  // character starts (UTF-8), then the end
};

std::shared_ptr<const TextLayout> limitedLayout(const std::string& text, const Font& font, std::optional<double> width,
                                                TextAlignment alignment, std::optional<int> limit) {
    auto full = std::make_shared<const TextLayout>(text, font, width, alignment);
    if (!limit || full->lineCount() <= std::max(1, *limit)) return full;
    return LineLimiter(text, font, width, alignment, std::max(1, *limit)).layout();
}
}  // namespace

namespace ui_detail {

std::shared_ptr<const TextLayout> TextPrimitive::layout(Node& node, std::optional<double> width) const {
    auto& cache = node.primitiveState<TextCache>();
    const auto& env = node.environment();
    std::string text = displayedString(env);
    Font font = env.font();
    TextAlignment alignment = env.get<MultilineTextAlignmentKey>();
    std::optional<int> lineLimit = env.get<LineLimitKey>();
    if (text != cache.text || !(font == cache.font) || alignment != cache.alignment || lineLimit != cache.lineLimit) {
        cache.text = text;
        cache.font = font;
        cache.alignment = alignment;
        cache.lineLimit = lineLimit;
        cache.layouts.clear();
    }
    if (width && !std::isfinite(*width)) width.reset();
    for (const auto& [w, l] : cache.layouts) {
        if (w == width) return l;
    }
    auto made = limitedLayout(text, font, width, alignment, lineLimit);
    if (cache.layouts.size() >= 6) cache.layouts.erase(cache.layouts.begin());
    cache.layouts.emplace_back(width, made);
    return made;
}

Size TextPrimitive::sizeThatFits(Node& node, ProposedSize proposal) const {
    auto l = layout(node, proposal.width);
    Size s = l->size();
    // Text never asks for more than it is offered across, except for a word that does not fit.
    return s;
}

void TextPrimitive::draw(Node& node, DisplayListBuilder& builder) const {
    const Rect& f = node.frame();
    // While its frame animates, a text keeps the lines of its laid-out frame: wrapped again to the
    // width on the way, it could take more lines than the frame on the way has room for, and a card
    // around it would cut them. It sits in the frame on the way as its lines sit in their box.
    const Rect& laidOut = node.hasPreviousLayout ? node.previousLayoutFrame : f;
    auto l = layout(node, laidOut.size.width + 0.001);
    Point origin = f.origin;
    if (laidOut.size.width != f.size.width || laidOut.size.height != f.size.height) {
        const TextAlignment alignment = node.environment().get<MultilineTextAlignmentKey>();
        const double share = alignment == TextAlignment::leading ? 0 : alignment == TextAlignment::center ? 0.5 : 1;
        origin = {f.minX() + (f.size.width - laidOut.size.width) * share,
                  f.minY() + (f.size.height - laidOut.size.height) / 2};
    }
    Paint paint = builder.foregroundColor(node);
    builder.text(l, origin, paint);
}

void TextPrimitive::describe(const Node& node, std::string& out) const { out += " \"" + displayedString(node.environment()) + "\""; }

bool TextPrimitive::hitsContent(const Node& node, Point p) const { return node.frame().contains(p); }

}  // namespace ui_detail

PLATFORM_UI_VALUE_HERE(Text, ui_detail::TextPrimitive);

}  // namespace platform
