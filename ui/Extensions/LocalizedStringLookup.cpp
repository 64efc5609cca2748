#include "ui/Extensions/LocalizedStringLookup.hpp"

namespace ovrix {

std::string stringKey(const platform::LocalizedStringKey& key) { return key.key(); }

std::string stringValue(const platform::LocalizedStringKey& key, const platform::Locale& locale) {
    return localizedString(stringKey(key), locale);
}

std::string localizedString(std::string_view key, const platform::Locale& locale, const platform::Bundle& bundle) {
    const std::string folder = bundle.bundlePath() + "/" + ovrixLanguage(bundle, locale) + ".lproj";
    // Opened afresh at each call, as a bundle of its own: no state is shared between threads.
    return platform::Bundle(folder).localizedString(key);
}

}  // namespace ovrix
