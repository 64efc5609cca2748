#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "platform/foundation/StringsTable.hpp"
#include "ui/Other/LocalizedBodyError.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path sourceDir(OVRIX_SOURCE_DIR);

// Every string literal of the screens' code shaped like a localization key ("Leveling.Step.Title"): an
// upper-case word followed by dotted words. A key a screen adds later is checked without a change here.
std::set<std::string> keysUsedByTheScreens() {
    const std::regex literal(R"re("([A-Z][A-Za-z0-9]*(\.[A-Za-z0-9]+)+)")re");
    std::set<std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(sourceDir / "ui")) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp")) continue;
        std::ifstream file(entry.path());
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) keys.insert((*it)[1]);
    }
    return keys;
}

std::vector<fs::path> shippedLanguageFolders() {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(sourceDir / "resources")) {
        if (entry.is_directory() && entry.path().extension() == ".lproj") folders.push_back(entry.path());
    }
    return folders;
}

}  // namespace

TEST(ShippedStringsTables, HoldEveryKeyTheScreensUse) {
    const auto keys = keysUsedByTheScreens();
    // The scan sees the feedback keys, so it sees keys written as the screens write them.
    for (int i = 0; i <= static_cast<int>(ovrix::DetectionFailure::badArmAlignment); ++i) {
        const auto failure = static_cast<ovrix::DetectionFailure>(i);
        EXPECT_TRUE(keys.contains(ovrix::localizedText(failure).key())) << ovrix::localizedText(failure).key();
        EXPECT_TRUE(keys.contains(ovrix::localizedVoice(failure).key())) << ovrix::localizedVoice(failure).key();
    }

    const auto folders = shippedLanguageFolders();
    ASSERT_FALSE(folders.empty());
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.filename().string());
        // A malformed table throws here, naming the line.
        const auto table = platform::StringsTable::load((folder / "Localizable.strings").string());
        std::ostringstream missing;
        for (const auto& key : keys) {
            const auto text = table.find(key);
            if (!text || text->empty()) missing << "\n  " << key;
        }
        EXPECT_TRUE(missing.str().empty()) << "keys without text:" << missing.str();
    }
}
