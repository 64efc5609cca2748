#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Shared/OvrixBundle.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/ui/Text.hpp"
#include "ui/Extensions/LocalizedStringLookup.hpp"

namespace {

using platform::Bundle;
using platform::Locale;

// English and German, and a Simplified Chinese folder named with its script.
const Bundle fixture(std::string(OVRIX_FIXTURES_DIR) + "/localization");

// Sets (or, for nullptr, removes) the locale variables for one test and restores them after.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* all, const char* messages, const char* lang, const char* language = nullptr) {
        Locale::setCurrentOverride(std::nullopt);
        set("LC_ALL", all);
        set("LC_MESSAGES", messages);
        set("LANG", lang);
        set("LANGUAGE", language);
    }
    ~LocaleEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
    }

private:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace

TEST(LocalizedStringLookup, ReadsTheFolderOfTheLocalesBareLanguageElseEnglish) {
    struct Case {
        const char* locale;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"de_DE", "Recording.Finished", "Fertig"},
        {"de-AT", "DetectionError.Voice.MoveBack", "Geh ein St\xC3\xBC" "ck zur\xC3\xBC" "ck"},
        {"de", "Volume.Title", "Volume.Title"},  // a key the German table lacks shows as itself
        {"de", "", ""},
        {"en_US.UTF-8", "Recording.Finished", "All done"},
        {"en", "Not.A.Key", "Not.A.Key"},
        {"en", "", ""},
        // No folder for the language, or no language at all: English.
        {"fr_FR", "Recording.Finished", "All done"},
        {"zh_Hans_CN", "Recording.Finished", "All done"},  // only "zh" would count, not "zh-Hans"
        {"C", "Recording.Finished", "All done"},
        {"POSIX", "Recording.Finished", "All done"},
        {"", "Recording.Finished", "All done"},
        // Hostile names never become a path.
        {"../../etc", "Recording.Finished", "All done"},
        {"de/../../etc", "Recording.Finished", "All done"},
        {"../de", "Recording.Finished", "All done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " / " + c.key);
        EXPECT_EQ(ovrix::localizedString(c.key, Locale(c.locale), fixture), c.text);
    }
}

TEST(LocalizedStringLookup, OneLanguageFromTheLocaleVariablesForShownAndSpokenText) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* language;
    };
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, "de_AT", "fr_FR.UTF-8", "de"},  // LC_MESSAGES before LANG
        {"C", "de_DE", "de_DE", "en"},            // LC_ALL before both
        {"", "", "de", "de"},                     // empty values count as unset
        {nullptr, nullptr, "en_US.UTF-8", "en"},
        {nullptr, nullptr, "zh_Hans_CN", "en"},
        {nullptr, nullptr, "C", "en"},
        {nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, "../../etc", "en"},
        {nullptr, nullptr, nullptr, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + (c.all ? c.all : "-") + " LC_MESSAGES=" + (c.messages ? c.messages : "-") +
                     " LANG=" + (c.lang ? c.lang : "-"));
        // LANGUAGE would steer the platform's own choice of folder; the framework's texts ignore it.
        LocaleEnvironment environment(c.all, c.messages, c.lang, "fr:en");
        const std::string language = ovrix::ovrixLanguage(fixture, Locale::current());
        EXPECT_EQ(language, c.language);

        const Bundle shown = fixture.withLocalization(language);
        const std::string expected = language == "de" ? "Fertig" : "All done";
        EXPECT_EQ(platform::Text("Recording.Finished", shown).string(), expected);
        EXPECT_EQ(ovrix::localizedString("Recording.Finished", Locale(language), fixture), expected);
    }
}

TEST(LocalizedStringLookup, SpeaksEveryLocaleFromTheShippedEnglishTable) {
    // The framework ships English only: a German locale falls back to it, and the default locale is
    // the language on screen.
    const std::string english = ovrix::stringValue("DetectionError.Voice.MoveBack", Locale("en_US"));
    EXPECT_NE(english, "DetectionError.Voice.MoveBack");
    EXPECT_EQ(ovrix::stringValue("DetectionError.Voice.MoveBack", Locale("de_DE")), english);
    EXPECT_EQ(ovrix::stringValue("DetectionError.Voice.MoveBack"), english);
    EXPECT_EQ(ovrix::ovrixLocale().languageCode(), "en");
    EXPECT_EQ(ovrix::stringValue(""), "");
}
