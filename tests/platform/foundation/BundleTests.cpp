#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Locale.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using platform::Bundle;
using platform::Locale;

const std::string fixture = std::string(OVRIX_FIXTURES_DIR) + "/foundation/bundle";

struct LocaleOverride {
    explicit LocaleOverride(const char* name) { Locale::setCurrentOverride(Locale(name)); }
    ~LocaleOverride() { Locale::setCurrentOverride(std::nullopt); }
};

TEST(Bundle, FindsResourcesByNameAndType) {
    Bundle bundle(fixture);
    EXPECT_EQ(bundle.pathForResource("chime", "caf"), fixture + "/chime.caf");  // top level first
    EXPECT_EQ(bundle.pathForResource("success", "caf"), fixture + "/Sounds/success.caf");
    EXPECT_FALSE(bundle.pathForResource("hidden", "caf"));  // not inside a language folder
    EXPECT_EQ(bundle.urlForResource("chime", "caf")->path(), fixture + "/chime.caf");
    EXPECT_FALSE(bundle.pathForResource("Chime", "caf"));  // exact, case-sensitive
    EXPECT_FALSE(bundle.pathForResource("missing", "caf"));
    EXPECT_EQ(bundle.pathForResource("de", "lproj"), fixture + "/de.lproj");
    EXPECT_EQ(bundle.pathForResource(std::nullopt, "lproj"), fixture + "/de.lproj");  // any one
    EXPECT_FALSE(bundle.pathForResource("../bundle/chime", "caf"));
    EXPECT_FALSE(bundle.pathForResource("..", ""));
    EXPECT_EQ(bundle.localizations(), (std::vector<std::string>{"de", "en", "pt-BR"}));
    EXPECT_FALSE(Bundle::atPath(fixture + "/missing"));
}

TEST(Bundle, LocalizedStringsFollowThePreferredLanguage) {
    Bundle bundle(fixture);
    const std::string key = "DetectionError.Text.MoveBack";
    struct Case {
        const char* locale;
        const char* text;
    };
    const Case cases[] = {
        {"de_AT", "Geh zur\xC3\xBC" "ck"},  // bare language matches
        {"pt_BR", "Afaste-se"},              // full name matches the folder
        {"en_GB", "Step back"},
        {"ja", "Step back"},                 // no folder: the development language
    };
    for (const auto& c : cases) {
        LocaleOverride locale(c.locale);
        EXPECT_EQ(bundle.localizedString(key), c.text) << c.locale;
    }
    LocaleOverride english("en");
    EXPECT_EQ(bundle.localizedString("Percent"), "%lld%%");
    EXPECT_EQ(bundle.localizedString("Not.A.Key"), "Not.A.Key");
    EXPECT_EQ(bundle.localizedString(""), "");

    // A language folder opened as a bundle of its own uses its top-level table.
    auto german = Bundle::atPath(*bundle.pathForResource("de", "lproj"));
    ASSERT_TRUE(german);
    EXPECT_EQ(german->localizedString(key), "Geh zur\xC3\xBC" "ck");
    EXPECT_EQ(german->localizedString("DetectionError.Voice.MoveBack"), "DetectionError.Voice.MoveBack");
}

TEST(Bundle, FixedLocalizationHoldsWhateverTheUserLanguage) {
    LocaleOverride brazilian("pt_BR");
    const std::string key = "DetectionError.Text.MoveBack";
    auto german = Bundle(fixture).withLocalization("de");
    EXPECT_EQ(german.preferredLocalization(), "de");
    EXPECT_EQ(german.localizedString(key), "Geh zur\xC3\xBC" "ck");
    EXPECT_EQ(german.pathForResource("success", "caf"), fixture + "/Sounds/success.caf");
    // A name that would leave the bundle gives no localization at all: keys show as themselves.
    auto outside = Bundle(fixture).withLocalization("../bundle/de");
    EXPECT_FALSE(outside.preferredLocalization());
    EXPECT_EQ(outside.localizedString(key), key);
}

TEST(Bundle, MalformedTableGivesKeysAndConcurrentLookupsAgree) {
    auto root = std::filesystem::temp_directory_path() / ("bundle-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "en.lproj");
    std::ofstream(root / "en.lproj" / "Localizable.strings") << "\"a\" = \"b\"";  // no ";"
    Bundle broken(root.string());
    LocaleOverride english("en");
    EXPECT_EQ(broken.localizedString("a"), "a");
    std::filesystem::remove_all(root);

    Bundle bundle(fixture);
    std::vector<std::thread> threads;
    std::vector<std::string> results(8);
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] { results[i] = bundle.localizedString("DetectionError.Voice.MoveBack"); });
    }
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, "Please take a step back");
}

TEST(Bundle, FrameworkBundleIsFoundOnce) {
    const Bundle& first = Bundle::framework();
    EXPECT_EQ(&first, &Bundle::framework());
    EXPECT_FALSE(first.bundlePath().empty());
}

}  // namespace
