/*
 * Checks that a printf-like text counts as a format only when it holds exactly one signed
 * whole-number placeholder, and that localized texts pass the same check before a number is put
 * in. The first test hands texts straight to the parser. The second writes a temporary strings
 * table and follows the fallback from the table's entry to the key and then to the bare number. It
 * changes state shared by the process, the locale override and the captured stderr, and puts both
 * back before its last comparison.
 */
#include "platform/foundation/IntegerFormat.hpp"
#include "platform/foundation/Locale.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace {

using platform::IntegerFormat;

TEST(IntegerFormat, TakesExactlyOneWholeNumberPlaceholderAndNothingElse) {
    struct Case {
        const char* format;
        const char* shown;  // for 75; nullptr: not a format
    };
    // The accepted placeholders are d or i, with l or ll and the position 1$ both optional; "%%"
    // stands for one percent sign, so "%% %d %%%%" shows as "% 75 %%". Flags, widths, precisions,
    // other lengths and other conversions are refused, and so is a second placeholder, even one
    // that names the same argument.
    const Case cases[] = {
        {"%lld%%", "75%"},
        {"%d", "75"},
        {"%i", "75"},
        {"%ld", "75"},
        {"%li", "75"},
        {"%lli", "75"},
        {"%1$d", "75"},
        {"%1$lld %%", "75 %"},
        {"Noch %d Sekunden", "Noch 75 Sekunden"},
        {"%% %d %%%%", "% 75 %%"},
        {"%%d", nullptr},  // a literal "%d": no placeholder
        {"100%", nullptr},
        {"%", nullptr},
        {"%lld%", nullptr},
        {"", nullptr},
        {"Volume", nullptr},
        {"%s", nullptr},
        {"%n", nullptr},
        {"%@", nullptr},
        {"%x", nullptr},
        {"%u", nullptr},
        {"%lu", nullptr},
        {"%hd", nullptr},
        {"%zd", nullptr},
        {"%qd", nullptr},
        {"%lll", nullptr},
        {"%5d", nullptr},
        {"%-d", nullptr},
        {"%+d", nullptr},
        {"%05d", nullptr},
        {"%99999d", nullptr},
        {"%.2d", nullptr},
        {"%2$d", nullptr},
        {"%d %d", nullptr},
        {"%1$d %1$d", nullptr},
        {"%d %s", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        auto format = IntegerFormat::parse(c.format);
        // Past this assert a parsed format implies that c.shown is not null, so the comparison
        // below can use it.
        ASSERT_EQ(format.has_value(), c.shown != nullptr);
        if (format) {
            EXPECT_EQ(format->format(75), c.shown);
        }
    }
    auto percent = IntegerFormat::parse("%lld%%");
    // The smallest int64_t has no positive counterpart, so code that negated it before printing
    // would overflow.
    EXPECT_EQ(percent->format(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808%");
    EXPECT_EQ(percent->format(-5), "-5%");
}

TEST(IntegerFormat, AnEntryThatIsNoFormatFallsBackToTheKeyAndIsReportedOnce) {
    // The process id keeps test processes running at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("integer-format-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "en.lproj");
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a bundle looks into the folder.
    std::ofstream(folder / "en.lproj" / "Localizable.strings") << R"("%lld%%" = "%lld %%";
"Seconds %d" = "%s seconds";
"Count" = "%x";
"Steps" = "%d steps";
)";
    // Pins the language so that the lookups use en.lproj whatever the environment says.
    platform::Locale::setCurrentOverride(platform::Locale("en"));
    platform::Bundle bundle(folder.string());
    testing::internal::CaptureStderr();
    EXPECT_EQ(IntegerFormat::localizedString(bundle, "%lld%%", 75), "75 %");          // the host's format
    EXPECT_EQ(IntegerFormat::localizedString(bundle, "Steps", 3), "3 steps");
    EXPECT_EQ(IntegerFormat::localizedString(bundle, "Seconds %d", 4), "Seconds 4");  // hostile entry: the key's
    // A second lookup of the same refused entry still gives the key's text, but must not add
    // another line to the log.
    EXPECT_EQ(IntegerFormat::localizedString(bundle, "Seconds %d", 5), "Seconds 5");
    EXPECT_EQ(IntegerFormat::localizedString(bundle, "Count", 6), "6");               // neither is a format
    EXPECT_EQ(IntegerFormat::localizedString(bundle, "%d%%", 7), "7%");               // no entry: the key
    std::string log = testing::internal::GetCapturedStderr();
    platform::Locale::setCurrentOverride(std::nullopt);
    std::filesystem::remove_all(folder);
    // Six lookups leave two lines: one for each refused entry, and none for "%d%%", which simply
    // has no entry.
    EXPECT_EQ(log,
              "Text: \"%s seconds\" (the text of \"Seconds %d\") is not a format with one whole-number placeholder\n"
              "Text: \"%x\" (the text of \"Count\") is not a format with one whole-number placeholder\n");
}

}  // namespace
