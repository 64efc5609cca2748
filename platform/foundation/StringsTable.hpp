#pragma once

#include "platform/foundation/Error.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class StringsTableError { malformed };
std::string_view describe(StringsTableError error);

// A strings table ("Localizable.strings"): entries `"key" = "value";`, with `/* */` and `//`
// comments, and escapes \" \\ \n \t \r \0 \uXXXX \UXXXX (UTF-16 units, pairs joined). A quoted text
// may also be written bare when it is made of letters, digits and _ $ + / : . -. `"key";` alone maps
// the key to itself. The text is UTF-8 (a leading byte-order mark is skipped). A later entry for the
// same key replaces an earlier one. Entries are data: nothing here interprets "%" or other markup.
class StringsTable {
public:
    StringsTable() = default;
    // Throws TypedError<StringsTableError> (malformed) naming `sourceName` and the line.
    static StringsTable parse(std::string_view text, std::string_view sourceName = "strings table");
    // Reads and parses a file; a missing file throws FileError.
    static StringsTable load(const std::string& path);

    std::optional<std::string> find(std::string_view key) const;
    // The empty key gives ""; a key the table lacks gives the key itself.
    std::string lookup(std::string_view key) const;
    size_t size() const noexcept { return entries_.size(); }

private:
    std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace platform
