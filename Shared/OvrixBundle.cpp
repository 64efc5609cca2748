/*
 * Picks one language for the framework's texts and keeps a bundle bound to it; the locale is then
 * derived from that bundle, so both agree.
 */
#include "Shared/OvrixBundle.hpp"

#include "platform/foundation/FileManager.hpp"

namespace ovrix {

namespace {
const char* const developmentLanguage = "en";
}  // namespace

std::string ovrixLanguage(const platform::Bundle& bundle, const platform::Locale& locale) {
    if (const auto& code = locale.languageCode()) {
        // With code "de", a bundle holding "de.lproj" gives "de"; without that folder the result
        // is "en".
        if (platform::FileManager::defaultManager().isDirectory(bundle.bundlePath() + "/" + *code + ".lproj")) {
            return *code;
        }
    }
    return developmentLanguage;
}

const platform::Bundle& ovrixBundle() {
    static const platform::Bundle bundle = [] {
        const platform::Bundle& framework = platform::Bundle::framework();
        return framework.withLocalization(ovrixLanguage(framework, platform::Locale::current()));
    }();
    return bundle;
}

// Depends on ovrixBundle() carrying a localization, since the optional is dereferenced unchecked.
platform::Locale ovrixLocale() { return platform::Locale(*ovrixBundle().preferredLocalization()); }

}  // namespace ovrix
