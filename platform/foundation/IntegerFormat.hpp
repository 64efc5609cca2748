#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Bundle.hpp"

namespace platform {

// A text with one place for a whole number, such as "%lld%%" or "Noch %d Sekunden". Formats come
// from strings tables, which are outside input, so they are never handed to printf: the number is
// put in by this code.
//
// A placeholder is "%", then optionally "1$", then "", "l" or "ll", then "d" or "i" (so "%d", "%i",
// "%ld", "%lld", "%1$d", "%1$lld", ...). "%%" stands for a percent sign. A text is a format when it
// holds exactly one placeholder and no other "%": any other conversion ("%s", "%@", "%x", "%u",
// "%n"), flags, widths or precisions ("%5d", "%-d", "%99999d"), another position ("%2$d") or a
// lone "%" make it none, and so do zero or several placeholders. Digits are ASCII.
class IntegerFormat {
public:
    static std::optional<IntegerFormat> parse(std::string_view text);
    std::string format(std::int64_t value) const;

    // The entry for `key` in `bundle`'s default strings table, with `value` put in. An entry that is
    // no format is reported on stderr (once per text) and the key's own format is used instead
    // ("%lld%%" gives "75%"); a key that is none either gives the number alone.
    static std::string localizedString(const Bundle& bundle, const std::string& key, std::int64_t value);

private:
    IntegerFormat(std::string before, std::string after) : before_(std::move(before)), after_(std::move(after)) {}
    std::string before_;
    std::string after_;
};

}  // namespace platform
