/*
 * Checks how a locale name is split into language, region and a normalized identifier, and how the
 * current locale and the preferred languages follow from environment variables or an override. The
 * first test works on names alone. The second changes variables and an override that the whole
 * process shares, so its steps depend on their order, and it clears them again by the end.
 */
#include "platform/foundation/Locale.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::Locale;

TEST(Locale, OnlyWellFormedNamesHaveALanguage) {
    struct Case {
        const char* name;
        const char* language;  // nullptr: none
        const char* region;
        const char* identifier;
    };
    // Case and separators are normalized, and an encoding or "@" modifier is dropped. A script
    // stays in the identifier without being taken for the region, as in zh_Hans_CN. One malformed
    // part voids the whole name: "de_D" has no language either.
    const Case cases[] = {
        {"de", "de", nullptr, "de"},
        {"de_DE.UTF-8", "de", "DE", "de_DE"},
        {"en_US.UTF-8@euro", "en", "US", "en_US"},
        {"pt-BR", "pt", "BR", "pt_BR"},
        {"EN_us", "en", "US", "en_US"},
        {"zh-Hans-CN", "zh", "CN", "zh_Hans_CN"},
        {"es_419", "es", "419", "es_419"},
        {"haw", "haw", nullptr, "haw"},
        {"C", nullptr, nullptr, ""},
        {"C.UTF-8", nullptr, nullptr, ""},
        {"POSIX", nullptr, nullptr, ""},
        {"", nullptr, nullptr, ""},
        {"../x", nullptr, nullptr, ""},
        {"de/..", nullptr, nullptr, ""},
        {"en_US_extra_part", nullptr, nullptr, ""},
        {"x9", nullptr, nullptr, ""},
        {"de_D", nullptr, nullptr, ""},
        {"\xC3\xA9n", nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Locale locale(c.name);
        EXPECT_EQ(locale.languageCode(), c.language ? std::optional<std::string>(c.language) : std::nullopt);
        EXPECT_EQ(locale.regionCode(), c.region ? std::optional<std::string>(c.region) : std::nullopt);
        EXPECT_EQ(locale.identifier(), c.identifier);
    }
}

TEST(Locale, CurrentComesFromTheEnvironmentOrTheOverride) {
    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "fr_CA.UTF-8", 1);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::setenv("LANGUAGE", "it:../evil:de_DE", 1);
    // LC_ALL is set but empty, so it is passed over, and LC_MESSAGES comes before LANG.
    EXPECT_EQ(Locale::current().identifier(), "fr_CA");
    // The entries of LANGUAGE come first, without the malformed one, and the current locale
    // follows. These names use hyphens where identifiers use underscores.
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"it", "de-DE", "fr-CA"}));

    Locale::setCurrentOverride(Locale("sv"));
    // The override replaces the LANGUAGE list as well, not just the current locale.
    EXPECT_EQ(Locale::current().languageCode(), "sv");
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"sv"}));
    Locale::setCurrentOverride(std::nullopt);

    ::setenv("LC_MESSAGES", "C", 1);
    ::unsetenv("LANGUAGE");
    // LANG still names German here, but the non-empty "C" in LC_MESSAGES settles the matter, so
    // there is no language.
    EXPECT_FALSE(Locale::current().languageCode());
    EXPECT_TRUE(Locale::preferredLanguages().empty());
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
}

}  // namespace
