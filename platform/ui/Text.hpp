#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bundle.hpp"
#include "platform/graphics/TextLayout.hpp"
#include "platform/ui/View.hpp"

namespace platform {

// Text from a localized key (looked up when drawn in a bundle's default strings table: the host's
// main bundle unless one is given; a key without entry shows itself) or verbatim. Font, colour,
// multi-line alignment and text case (by the environment's locale) come from the environment. Wraps
// to the proposed width, between words, never hyphenating a word it has to break.
class Text : public PrimitiveValue<Text> {
public:
    explicit Text(std::string key, std::optional<Bundle> bundle = std::nullopt)
        : key(std::move(key)), bundle(std::move(bundle)) {}
    // A key whose text is a format with one whole number, put in by IntegerFormat (never printf):
    // Text("%lld%%", 75) shows "75%" unless the table gives another format.
    Text(std::string key, std::int64_t argument, std::optional<Bundle> bundle = std::nullopt)
        : key(std::move(key)), bundle(std::move(bundle)), argument(argument) {}
    static Text verbatim(std::string text);

    // The string shown, before the text case.
    std::string string() const;
    // The string shown in `env` (text case applied).
    std::string displayedString(const EnvironmentValues& env) const;

    bool sameLayout(const Text& o) const {
        return key == o.key && isVerbatim == o.isVerbatim && argument == o.argument && sameBundle(o);
    }

    std::string key;
    std::optional<Bundle> bundle;
    std::optional<std::int64_t> argument;
    bool isVerbatim = false;

private:
    bool sameBundle(const Text& o) const;
};

PLATFORM_UI_VALUE_ELSEWHERE(Text);

template <class Self>
template <class Label>
AnyView ViewModifiers<Self>::accessibilityLabel(const Label& label) const {
    return ui_detail::modify::accessibilityLabel(erased(), Text(label));
}

}  // namespace platform
