/*
 * Formats a number by splitting it into a sign, integer digits and fraction digits, which assemble
 * pads, groups and joins. Doubles are rounded by to_chars, while integers get at most a fraction
 * of zeros. The digit limits are public fields, so they are clamped at each use. The C library is
 * asked for separators only when there is a fraction or grouping is on.
 */
#include "platform/foundation/NumberFormatter.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <langinfo.h>
#include <locale.h>

namespace platform {

namespace {

struct Separators {
    std::string decimal = ".";
    std::string grouping = ",";
};

Separators separatorsFor(const Locale& locale) {
    Separators separators;
    if (!locale.languageCode()) return separators;
    std::string base = *locale.languageCode();
    if (locale.regionCode()) base += "_" + *locale.regionCode();
    // For German in Germany this tries "de_DE.UTF-8", "de_DE.utf8" and "de_DE", and the first one
    // installed wins. newlocale leaves the process's own locale alone.
    for (const std::string& name : {base + ".UTF-8", base + ".utf8", base}) {
        locale_t c = ::newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(0));
        if (!c) continue;
        const char* decimal = ::nl_langinfo_l(RADIXCHAR, c);
        const char* grouping = ::nl_langinfo_l(THOUSEP, c);
        // The text belongs to the locale object, so it is copied before the object is freed. An
        // empty separator leaves the default in place.
        if (decimal && *decimal) separators.decimal = decimal;
        if (grouping && *grouping) separators.grouping = grouping;
        ::freelocale(c);
        break;
    }
    return separators;
}

}  // namespace

// Call this before setting fraction digits or grouping by hand, as it overwrites them.
void NumberFormatter::setNumberStyle(Style style) {
    style_ = style;
    minimumFractionDigits = 0;
    maximumFractionDigits = style == Style::decimal ? 3 : 0;
    usesGroupingSeparator = style == Style::decimal;
}

std::optional<std::string> NumberFormatter::string(double number) const {
    if (!std::isfinite(number)) return std::nullopt;
    int maxFraction = std::clamp(maximumFractionDigits, 0, 340);
    // Clamped against the maximum, so a minimum above it is lowered to it.
    int minFraction = std::clamp(minimumFractionDigits, 0, maxFraction);
    // The longest result is a sign, 309 integer digits, a point and 340 fraction digits, 651
    // characters in all.
    char buffer[800];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, maxFraction);
    if (result.ec != std::errc()) return std::nullopt;
    std::string text(buffer, result.ptr);
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.erase(0, 1);
    // With a minimum of 1 and a maximum of 3, 2.5 arrives as "2.500" and its fraction is trimmed
    // to "5".
    std::string integer = text, fraction;
    if (auto dot = text.find('.'); dot != std::string::npos) {
        integer = text.substr(0, dot);
        fraction = text.substr(dot + 1);
    }
    while (static_cast<int>(fraction.size()) > minFraction && fraction.back() == '0') fraction.pop_back();
    return assemble(negative, std::move(integer), std::move(fraction));
}

std::optional<std::string> NumberFormatter::string(int64_t number) const {
    bool negative = number < 0;
    // The magnitude as unsigned, so that the smallest int64 does not overflow.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    int minFraction = std::clamp(minimumFractionDigits, 0, std::max(0, maximumFractionDigits));
    return assemble(negative, std::to_string(magnitude), std::string(static_cast<size_t>(minFraction), '0'));
}

std::string NumberFormatter::assemble(bool negative, std::string integer, std::string fraction) const {
    int minInteger = std::clamp(minimumIntegerDigits, 0, 400);
    // Padding comes before grouping, so the added zeros are grouped too: 1234 with six digits
    // becomes "001,234".
    if (static_cast<int>(integer.size()) < minInteger) {
        integer.insert(0, static_cast<size_t>(minInteger) - integer.size(), '0');
    }
    // With no integer digits required, 0.5 prints as ".5", but a plain zero keeps its digit.
    if (integer == "0" && minInteger == 0 && !fraction.empty()) integer.clear();
    Separators separators;
    if (usesGroupingSeparator || !fraction.empty()) separators = separatorsFor(locale ? *locale : Locale::current());
    if (usesGroupingSeparator && integer.size() > 3) {
        std::string grouped;
        for (size_t i = 0; i < integer.size(); ++i) {
            // A separator goes in wherever a multiple of three digits remains: in "1234567" before
            // the 2 and the 5.
            if (i > 0 && (integer.size() - i) % 3 == 0) grouped += separators.grouping;
            grouped.push_back(integer[i]);
        }
        integer = std::move(grouped);
    }
    std::string text = negative ? "-" : "";
    text += integer;
    if (!fraction.empty()) text += separators.decimal + fraction;
    return text;
}

}  // namespace platform
