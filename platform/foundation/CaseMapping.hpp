#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/Locale.hpp"

namespace platform {

// Upper- and lower-casing of any Unicode text by the rules of a language: GLib's full case mapping
// (so "ß" becomes "SS" and a final capital sigma "ς"), with the language rules that depend on the
// locale given, never on the process's C locale:
// - Turkish and Azeri: "i" ↔ "İ" and "ı" ↔ "I";
// - Greek, upper-casing: accents and breathings are dropped ("Καλημέρα" → "ΚΑΛΗΜΕΡΑ"), except on the
//   one-letter word "ή"; a dropped accent that kept two vowels apart becomes a diaeresis on the second
//   ("τσάι" → "ΤΣΑΪ").
// Invalid UTF-8 is repaired first.
std::string uppercased(std::string_view text, const Locale& locale);
std::string lowercased(std::string_view text, const Locale& locale);

}  // namespace platform
