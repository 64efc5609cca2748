/*
 * Turns a text's key into the string shown: verbatim text passes through, other keys go to the
 * bundle's table, with a format step when there is a number, and the environment's text case comes
 * last.
 */
#include "platform/ui/Text.hpp"

#include "platform/foundation/CaseMapping.hpp"
#include "platform/foundation/IntegerFormat.hpp"

namespace platform {

Text Text::verbatim(std::string text) {
    Text t(std::move(text));
    t.isVerbatim = true;
    return t;
}

std::string Text::string() const {
    if (isVerbatim) return key;
    const Bundle& table = bundle ? *bundle : Bundle::main();
    if (argument) return IntegerFormat::localizedString(table, key, *argument);
    return table.localizedString(key);
}

std::string Text::displayedString(const EnvironmentValues& env) const {
    auto textCase = env.get<TextCaseKey>();
    if (!textCase) return string();
    Locale locale = env.get<LocaleKey>();
    return *textCase == TextCase::uppercase ? uppercased(string(), locale) : lowercased(string(), locale);
}

// Compares by path, so two Bundle values for one path match; no bundle differs from an explicit
// main one.
bool Text::sameBundle(const Text& o) const {
    if (bundle.has_value() != o.bundle.has_value()) return false;
    return !bundle || bundle->bundlePath() == o.bundle->bundlePath();
}

}  // namespace platform
