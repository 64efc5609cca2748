#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cctype>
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
    std::vector<std::pair<std::optional<double>, std::shared_ptr<const TextLayout>>> layouts;
};

std::string applyCase(std::string s, std::optional<TextCase> textCase) {
    if (!textCase) return s;
    // ASCII only: the framework's strings are plain; others pass unchanged.
    for (auto& c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u < 128) c = static_cast<char>(*textCase == TextCase::uppercase ? std::toupper(u) : std::tolower(u));
    }
    return s;
}
}  // namespace

Text Text::verbatim(std::string text) {
    Text t(std::move(text));
    t.isVerbatim = true;
    return t;
}

std::string Text::string() const {
    if (isVerbatim) return key;
    return (bundle ? *bundle : Bundle::main()).localizedString(key);
}

std::string Text::displayedString(const EnvironmentValues& env) const { return applyCase(string(), env.get<TextCaseKey>()); }

bool Text::sameBundle(const Text& o) const {
    if (bundle.has_value() != o.bundle.has_value()) return false;
    return !bundle || bundle->bundlePath() == o.bundle->bundlePath();
}

std::shared_ptr<const TextLayout> Text::layout(Node& node, std::optional<double> width) const {
    auto& cache = node.primitiveState<TextCache>();
    const auto& env = node.environment();
    std::string text = displayedString(env);
    Font font = env.font();
    TextAlignment alignment = env.get<MultilineTextAlignmentKey>();
    if (text != cache.text || !(font == cache.font) || alignment != cache.alignment) {
        cache.text = text;
        cache.font = font;
        cache.alignment = alignment;
        cache.layouts.clear();
    }
    if (width && !std::isfinite(*width)) width.reset();
    for (const auto& [w, l] : cache.layouts) {
        if (w == width) return l;
    }
    auto made = std::make_shared<const TextLayout>(text, font, width, alignment);
    if (cache.layouts.size() >= 6) cache.layouts.erase(cache.layouts.begin());
    cache.layouts.emplace_back(width, made);
    return made;
}

Size Text::sizeThatFits(Node& node, ProposedSize proposal) const {
    auto l = layout(node, proposal.width);
    Size s = l->size();
    // Text never asks for more than it is offered across, except for a word that does not fit.
    return s;
}

void Text::draw(Node& node, DisplayListBuilder& builder) const {
    const Rect& f = node.frame();
    auto l = layout(node, f.size.width + 0.001);
    Paint paint = builder.foregroundColor(node);
    builder.text(l, f.origin, paint);
}

void Text::describe(const Node& node, std::string& out) const { out += " \"" + displayedString(node.environment()) + "\""; }

bool Text::hitsContent(const Node& node, Point p) const { return node.frame().contains(p); }

}  // namespace platform
