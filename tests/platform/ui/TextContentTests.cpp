/*
 * Checks the string a Text ends up showing, and the label a view ends up with, after table lookup,
 * number formatting and case mapping. Each test lays a small tree out in a TreeHost, then compares
 * its dump or searches it for the final string. Tests that need translations first write a table
 * to disk through TableBundle, which also sets the process-wide locale override for as long as it
 * lives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"

using namespace platform;

namespace {
// A bundle folder with an English table, removed with the fixture.
struct TableBundle {
    // The process id keeps test processes running side by side apart. Within one process the name
    // is the same each time, so two of these must not live at once: the first to go would delete
    // the other's table.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ui-text-" + std::to_string(::getpid()));
    explicit TableBundle(const std::string& table) {
        std::filesystem::create_directories(folder / "en.lproj");
        // The unnamed stream closes at the end of the statement, so the table is wholly on disk
        // before a Bundle looks for it.
        std::ofstream(folder / "en.lproj" / "Localizable.strings") << table;
        Locale::setCurrentOverride(Locale("en"));
    }
    // Clears the override rather than putting back an earlier one, so a test must not rely on an
    // override of its own around this fixture.
    ~TableBundle() {
        Locale::setCurrentOverride(std::nullopt);
        std::filesystem::remove_all(folder);
    }
    Bundle bundle() const { return Bundle(folder.string()); }
};
}  // namespace

TEST(TextContent, AWholeNumberIsPutIntoTheLookedUpFormat) {
    // "Hostile" asks for a string and a write through a pointer, and "Two" for two numbers. One
    // whole number can fill neither, so the number is shown by itself.
    TableBundle table(R"("%lld%%" = "%lld %%"; "Hostile" = "%s%n"; "Two" = "%d of %d";)");
    TreeHost host(VStack({
                           Text("%lld%%", 75),  // the main bundle has no entry: the key is the format
                           Text("%lld%%", 0),
                           Text("%lld%%", 100, table.bundle()),
                           Text("Hostile", 13, table.bundle()),
                           Text("Two", 14, table.bundle()),
                       }),
                       {300, 300});
    // Five rows of 19.79 with 8 points between them make 130.95, and (300 − 130.95) / 2 puts the
    // top at 84.53.
    EXPECT_EQ(host.dump(),
              "VStack (123,84.53 54.01x130.95)\n"
              "  Text \"75%\" (131.11,84.53 37.79x19.79)\n"
              "  Text \"0%\" (136.52,112.32 26.97x19.79)\n"
              "  Text \"100 %\" (123,140.11 54.01x19.79)\n"  // the table's format
              "  Text \"13\" (139.18,167.89 21.63x19.79)\n"  // neither entry nor key is a format
              "  Text \"14\" (139.18,195.68 21.63x19.79)\n");
}

// Case mapping is more than a swap of letters: ß grows to SS, Turkish i keeps its dot, and Greek
// capitals lose the accent.
TEST(TextContent, TextCaseFollowsTheEnvironmentsLocale) {
    auto upper = [](const char* text) { return Text::verbatim(text).textCase(TextCase::uppercase); };
    TreeHost host(VStack({
                           upper("stra\u00DFe"),
                           upper("istanbul").environment<LocaleKey>(Locale("tr_TR")),
                           upper("istanbul").environment<LocaleKey>(Locale("en_US")),
                           upper("\u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1").environment<LocaleKey>(Locale("el")),
                           Text("%lld%%", 5).textCase(TextCase::lowercase),
                       }),
                       {300, 300});
    EXPECT_NE(host.findText("STRASSE"), nullptr);
    EXPECT_NE(host.findText("\u0130STANBUL"), nullptr);
    EXPECT_NE(host.findText("ISTANBUL"), nullptr);
    EXPECT_NE(host.findText("\u039A\u0391\u039B\u0397\u039C\u0395\u03A1\u0391"), nullptr);
    EXPECT_NE(host.findText("5%"), nullptr);
}

TEST(TextContent, AccessibilityLabelsShowInDumpsAndFindTheirView) {
    TableBundle table(R"("Camera feed" = "Live picture";)");
    TreeHost host(VStack(0.0, {Rectangle().accessibilityLabel("Raw Camera feed").frame(100, 40),
                                    Circle().accessibilityLabel(Text("Camera feed", table.bundle())).frame(40, 40),
                                    ColorView(Color::systemRed()).accessibilityLabel(Text::verbatim("Volume")).frame(20, 20)}),
                       {200, 200});
    EXPECT_EQ(host.dump(),
              "VStack (50,50 100x100)\n"
              "  Frame 100x40 (50,50 100x40)\n"
              "    AccessibilityLabel \"Raw Camera feed\" (50,50 100x40)\n"  // no entry: the key
              "      Rectangle (50,50 100x40)\n"
              "  Frame 40x40 (80,90 40x40)\n"
              "    AccessibilityLabel \"Live picture\" (80,90 40x40)\n"
              "      Circle (80,90 40x40)\n"
              "  Frame 20x20 (90,130 20x20)\n"
              "    AccessibilityLabel \"Volume\" (90,130 20x20)\n"
              "      Color rgba(1,0.231,0.188,1) (90,130 20x20)\n");
    Node* feed = host.findAccessibilityLabel("Live picture");
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(feed->frame(), Rect(80, 90, 40, 40));
    // The search goes by the resolved label, not its key. It also wants the whole label, since
    // "Raw Camera feed" contains these words and is not found.
    EXPECT_EQ(host.findAccessibilityLabel("Camera feed"), nullptr);
    EXPECT_NE(host.findAccessibilityLabel("Volume"), nullptr);
}
