/*
 * Splits a text at its one placeholder and later joins the two parts around a number. parse
 * decides whether a text qualifies, and format relies on that split. localizedString tries the
 * table's entry, then the key, then settles for the bare number.
 */
#include "platform/foundation/IntegerFormat.hpp"

#include <cstdio>
#include <mutex>
#include <set>

namespace platform {

namespace {

// The length of the placeholder at `text` (which starts after its "%"), or 0 when there is none.
std::size_t placeholderLength(std::string_view text) {
    std::size_t i = 0;
    if (text.substr(0, 2) == "1$") i = 2;
    // "ll" is tried before "l", or "lld" would stop at its second "l". For "1$lld" the length is 2
    // + 2 + 1 = 5.
    if (text.substr(i, 2) == "ll") {
        i += 2;
    } else if (text.substr(i, 1) == "l") {
        i += 1;
    }
    if (i < text.size() && (text[i] == 'd' || text[i] == 'i')) return i + 1;
    return 0;
}

void reportOnce(const std::string& key, const std::string& text) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    // Only the text decides, so two keys sharing one bad text give one report.
    if (!reported.insert(text).second) return;
    std::fprintf(stderr, "Text: \"%s\" (the text of \"%s\") is not a format with one whole-number placeholder\n",
                 text.c_str(), key.c_str());
}

}  // namespace

std::optional<IntegerFormat> IntegerFormat::parse(std::string_view text) {
    // Indexed by the placeholders seen so far; refusing a second one keeps the index at 0 or 1.
    std::string parts[2];
    int placeholders = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            parts[placeholders] += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            parts[placeholders] += '%';
            ++i;
            continue;
        }
        std::size_t length = placeholderLength(text.substr(i + 1));
        if (length == 0 || placeholders == 1) return std::nullopt;
        ++placeholders;
        // Lands on the "d" or "i", which the loop's own step then passes.
        i += length;
    }
    if (placeholders != 1) return std::nullopt;
    return IntegerFormat(std::move(parts[0]), std::move(parts[1]));
}

std::string IntegerFormat::format(std::int64_t value) const { return before_ + std::to_string(value) + after_; }

std::string IntegerFormat::localizedString(const Bundle& bundle, const std::string& key, std::int64_t value) {
    std::string entry = bundle.localizedString(key);
    if (auto format = parse(entry)) return format->format(value);
    reportOnce(key, entry);
    if (auto format = parse(key)) return format->format(value);
    return std::to_string(value);
}

}  // namespace platform
