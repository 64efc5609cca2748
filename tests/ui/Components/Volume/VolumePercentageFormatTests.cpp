#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Shared/OvrixBundle.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Locale.hpp"
#include "tests/ui/Components/Volume/VolumeTesting.hpp"
#include "ui/Components/Volume/VolumeSlider.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// What the host application's strings table gives for the percentage's key, one language each, and
// what the thumb shows at 75 %. A text that is no format with exactly one whole number is not used.
struct HostFormat {
    const char* language;
    const char* entry;  // null: the table has no entry for the key
    const char* shown;
};
const HostFormat kHostFormats[] = {
    {"en", nullptr, "75%"},
    {"de", "%lld %%", "75 %"},
    {"fr", "%1$lld\u202f%%", "75\u202f%"},
    {"tr", "%%%d", "%75"},
    {"es", "%s%%", "75%"},
    {"it", "%n%%", "75%"},
    {"nl", "%@%%", "75%"},
    {"pt", "%lld%% of %lld", "75%"},
    {"sv", "%99999lld%%", "75%"},
    {"da", "%2$lld%%", "75%"},
    {"fi", "%lld%", "75%"},
    {"pl", "%x%%", "75%"},
    {"ja", "%.0lld%%", "75%"},
};

// The test program is the host application: its main bundle is a folder holding those tables. Set
// before anything reads the main bundle, and in English unless a test says otherwise.
class HostBundle : public ::testing::Environment {
public:
    void SetUp() override {
        const auto folder = std::filesystem::temp_directory_path() / ("volume-host-" + std::to_string(::getpid()));
        for (const HostFormat& format : kHostFormats) {
            std::filesystem::create_directories(folder / (std::string(format.language) + ".lproj"));
            std::ofstream table(folder / (std::string(format.language) + ".lproj") / "Localizable.strings");
            if (format.entry) table << "\"%lld%%\" = \"" << format.entry << "\";\n";
        }
        ::setenv("OVRIX_MAIN_BUNDLE_DIR", folder.c_str(), 1);
        Locale::setCurrentOverride(Locale("en"));
        ovrixBundle();
        folder_ = folder;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

private:
    std::filesystem::path folder_;
};

const auto* const kHostBundle = ::testing::AddGlobalTestEnvironment(new HostBundle);

}  // namespace

TEST(VolumeSlider, ThePercentageTakesOnlyAWholeNumberFormatFromTheHost) {
    for (const HostFormat& format : kHostFormats) {
        SCOPED_TRACE(format.language);
        Locale::setCurrentOverride(Locale(format.language));
        VolumeWorld world(0.75f);
        TreeHost host(VolumeSlider(world.player), {360, VolumeSlider::kHeight});
        host.update();
        EXPECT_EQ(labelText(host), format.shown);
    }
    Locale::setCurrentOverride(Locale("en"));
}
