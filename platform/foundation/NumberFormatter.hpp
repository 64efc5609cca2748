#pragma once

#include "platform/foundation/Locale.hpp"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Formats numbers as text with ASCII digits. The default style (`none`) gives whole numbers with no
// grouping: with minimumIntegerDigits 6, 1 gives "000001" and 1234567 "1234567". The `decimal`
// style allows up to three fraction digits and groups thousands. Fractions are rounded half to even
// on the number's exact value. Separators follow the formatter's locale (the current locale when
// none is set) as the C library knows it; when the system lacks that locale they are "." and ",".
// Non-finite numbers give no text.
class NumberFormatter {
public:
    enum class Style { none, decimal };

    Style numberStyle() const noexcept { return style_; }
    // Also resets fraction digits and grouping to the style's defaults.
    void setNumberStyle(Style style);

    int minimumIntegerDigits = 1;
    int minimumFractionDigits = 0;
    int maximumFractionDigits = 0;
    bool usesGroupingSeparator = false;
    std::optional<Locale> locale;

    std::optional<std::string> string(double number) const;
    std::optional<std::string> string(int64_t number) const;
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, int64_t>)
    std::optional<std::string> string(T number) const {
        return string(static_cast<int64_t>(number));
    }

private:
    std::string assemble(bool negative, std::string integerDigits, std::string fractionDigits) const;
    Style style_ = Style::none;
};

}  // namespace platform
