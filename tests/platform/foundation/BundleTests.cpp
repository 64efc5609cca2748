#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "platform/foundation/Locale.hpp"

#include <gtest/gtest.h>

#include "tests/support/OpenDescriptors.hpp"

#include <filesystem>
#include <functional>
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

// A folder that cannot be opened for want of descriptors may hold what is looked for: the look-up
// throws the exhaustion (as the sample's sound player needs, which takes a resource it does not
// find for a broken install and aborts), never answers "not there", and keeps nothing it could not
// read. A resource at the top of the bundle needs no descriptor to be found.
TEST(Bundle, RunningOutOfDescriptorsIsNotAMissingResource) {
    if (!ovrix::testing::descriptorsMayRunOut()) GTEST_SKIP() << ovrix::testing::kSanitizerNeedsDescriptors;
    struct Case {
        const char* what;
        std::function<void(const Bundle&)> lookUp;
        bool fixed = false;  // a bundle of one localization, which reads its table without a listing
    };
    const std::vector<Case> cases = {
        {"a resource in a subfolder", [](const Bundle& b) { (void)b.pathForResource("success", "caf"); }},
        {"its URL", [](const Bundle& b) { (void)b.urlForResource("success", "caf"); }},
        {"a resource that is not there", [](const Bundle& b) { (void)b.pathForResource("missing", "caf"); }},
        {"any resource of a type", [](const Bundle& b) { (void)b.pathForResource(std::nullopt, "lproj"); }},
        {"the localizations", [](const Bundle& b) { (void)b.localizations(); }},
        {"a localized string", [](const Bundle& b) { (void)b.localizedString("DetectionError.Text.MoveBack"); }},
        {"a string of a fixed localization, from its table",
         [](const Bundle& b) { (void)b.localizedString("DetectionError.Text.MoveBack"); }, true},
    };
    LocaleOverride german("de");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh: nothing read yet.
        const Bundle bundle = c.fixed ? Bundle(fixture).withLocalization("de") : Bundle(fixture);
        {
            ovrix::testing::DescriptorsRunOut runOut;
            ovrix::testing::expectRunningOutOfDescriptors([&] { c.lookUp(bundle); });
        }
        // With descriptors again the same bundle finds it all: nothing was kept as missing or broken.
        EXPECT_EQ(bundle.pathForResource("success", "caf"), fixture + "/Sounds/success.caf");
        EXPECT_EQ(bundle.localizedString("DetectionError.Text.MoveBack"), "Geh zur\xC3\xBC" "ck");
        EXPECT_FALSE(bundle.pathForResource("missing", "caf"));
    }
    ovrix::testing::DescriptorsRunOut runOut;
    EXPECT_EQ(Bundle(fixture).pathForResource("chime", "caf"), fixture + "/chime.caf");
}

TEST(Bundle, FrameworkBundleIsFoundOnce) {
    const Bundle& first = Bundle::framework();
    EXPECT_EQ(&first, &Bundle::framework());
    EXPECT_FALSE(first.bundlePath().empty());
}

}  // namespace
