#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/graphics/ColorTable.hpp"
#include "platform/graphics/Gradient.hpp"
#include "platform/graphics/GraphicsError.hpp"
#include "platform/graphics/NamedColor.hpp"
#include "tests/support/TemporaryFolder.hpp"
#include "tests/support/memory/LargeAllocationsFail.hpp"
#include "tests/support/memory/NthAllocationFails.hpp"

using namespace platform;

TEST(Color, OpacitiesMultiply) {
    EXPECT_DOUBLE_EQ(Color::white().opacity(0.3).opacity(0.5).alpha, 0.15);
    EXPECT_DOUBLE_EQ(Color::white().opacity(0.5).opacity(4).alpha, 1.0);
    EXPECT_DOUBLE_EQ(Color::white().opacity(std::nan("")).alpha, 0.0);
}

TEST(Color, HexParsing) {
    EXPECT_EQ(Color::fromHex("#34C759"), Color::systemGreen());
    EXPECT_EQ(Color::fromHex("FFFFFF80")->alpha, 128 / 255.0);
    for (const char* bad : {"", "#12345", "#GG0000", "#1234567"}) EXPECT_FALSE(Color::fromHex(bad)) << bad;
}

TEST(ColorTable, ResolvesNamesPerColorScheme) {
    auto table = ColorTable::fromJSON(R"({"primary": "#FF0000", "background": {"light": "#FFFFFF", "dark": "#000000CC"}})");
    EXPECT_EQ(table.color("primary", ColorScheme::dark), (Color{1, 0, 0, 1}));
    EXPECT_EQ(table.color("background"), Color::white());
    EXPECT_EQ(table.color("background", ColorScheme::dark), (Color{0, 0, 0, 0xCC / 255.0}));
    EXPECT_FALSE(table.color("missing"));
}

TEST(ColorTable, RejectsMalformedTablesAndNamesTheFile) {
    for (const char* bad : {"[1]", "{\"a\": 3}", "{\"a\": {\"dark\": \"#000000\"}}", "{\"a\": \"red\"}", "{"}) {
        EXPECT_THROW(ColorTable::fromJSON(bad), TypedError<GraphicsError>) << bad;
    }
    auto path = std::filesystem::temp_directory_path() / "graphics-missing-colours.json";
    std::filesystem::remove(path);
    try {
        ColorTable::load(path);
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.code(), FileErrorCode::fileReadNoSuchFile);
        EXPECT_EQ(e.path(), path.string());
    }
}

// Memory gone for good at any allocation while a table is read is a std::bad_alloc: what was read by
// then is let go without memory, never ending the process.
TEST(ColorTable, RunningOutWhileReadingThrowsBadAlloc) {
    const std::string text = R"({"primary": "#FF0000", "background": {"light": "#FFFFFF", "dark": "#000000CC"}})";
    ovrix::testing::failEachAllocation(
        [] {}, [&] { (void)ColorTable::fromJSON(text); },
        [&](long n) { EXPECT_EQ(ColorTable::fromJSON(text).size(), 2u) << "allocation " << n; }, true);
}

TEST(Gradient, EvenStopsAndSolidColours) {
    Gradient g({Color::black(), Color::white(), Color::black()});
    ASSERT_EQ(g.stops().size(), 3u);
    EXPECT_DOUBLE_EQ(g.stops()[1].location, 0.5);
    EXPECT_DOUBLE_EQ(g.colorAt(0.25).red, 0.5);
    EXPECT_FALSE(g.solidColor());
    EXPECT_EQ(Gradient({Color::systemGreen()}).solidColor(), Color::systemGreen());
    EXPECT_EQ(Gradient({Color::systemGreen()}).colorAt(0.9), Color::systemGreen());
    auto paint = LinearGradient{g, UnitPoint::leading(), UnitPoint::trailing()}.paint({0, 0, 200, 10});
    EXPECT_EQ(paint.start, (Point{0, 5}));
    EXPECT_EQ(paint.end, (Point{200, 5}));
}

namespace {
// A bundle folder of its own holding a colour file, removed with it.
struct BundleWithColors {
    BundleWithColors(const std::string& folderName, const std::string& json)
        : folder(folderName), bundle(written(folder, json)) {}
    ovrix::testing::TemporaryFolder folder;
    Bundle bundle;

private:
    static std::string written(const ovrix::testing::TemporaryFolder& folder, const std::string& json) {
        std::ofstream(folder.path() / "Colors.json") << json;
        return folder.path().string();
    }
};
}  // namespace

TEST(NamedColor, ResolvesPerColorSchemeAndKeepsOpacity) {
    const BundleWithColors colours("graphics-named-colours",
                                     R"({"ink": {"light": "#000000", "dark": "#FFFFFF80"}, "same": "#FF0000"})");
    const Bundle& bundle = colours.bundle;
    Color ink("ink", bundle);
    EXPECT_EQ(ink.resolved(ColorScheme::light), Color::black());
    EXPECT_EQ(ink.resolved(ColorScheme::dark), (Color{1, 1, 1, 128 / 255.0}));
    // Unresolved, a named colour shows its light value.
    EXPECT_EQ(ink.red, 0.0);
    EXPECT_EQ(ink.alpha, 1.0);

    Color faint = ink.opacity(0.5);
    EXPECT_DOUBLE_EQ(faint.resolved(ColorScheme::light).alpha, 0.5);
    EXPECT_DOUBLE_EQ(faint.resolved(ColorScheme::dark).alpha, 64 / 255.0);
    EXPECT_DOUBLE_EQ(ink.opacity(0.5).opacity(4).resolved(ColorScheme::dark).alpha, 1.0);
    EXPECT_EQ(ink.opacity(std::nan("")).resolved(ColorScheme::dark).alpha, 0.0);
    EXPECT_EQ(Color("same", bundle).resolved(ColorScheme::dark), (Color{1, 0, 0, 1}));

    // The same name gives equal colours; a plain colour of the same components is another colour.
    EXPECT_EQ(Color("ink", bundle), ink);
    EXPECT_NE(Color::black(), ink);
}

// A colour file read while memory ran out is read again the next time a colour is asked for: running
// out says nothing of the file, which is not kept as unreadable.
TEST(NamedColor, AFileReadWithoutMemoryIsReadAgainNextTime) {
    // Blank space that makes the file larger than what can be had.
    const BundleWithColors colours("graphics-named-colours-without-memory",
                                     R"({"ink": "#000000")" + std::string(16 << 10, ' ') + "}");
    const Bundle& bundle = colours.bundle;
    {
        const ovrix::testing::LargeAllocationsFail outOfMemory(8 << 10);
        EXPECT_THROW(Color("ink", bundle), std::bad_alloc);
    }
    EXPECT_TRUE(NamedColor::lookup("ink", bundle).found);
    EXPECT_EQ(Color("ink", bundle).resolved(ColorScheme::dark), Color::black());
}

TEST(NamedColor, AMissingNameShowsMagentaAndIsReportedOnce) {
    const BundleWithColors colours("graphics-named-colours-missing", R"({"ink": "#000000"})");
    const Bundle& bundle = colours.bundle;
    testing::internal::CaptureStderr();
    Color first("Ink", bundle);  // names are case-sensitive
    Color second("Ink", bundle);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first.resolved(ColorScheme::light), NamedColor::missingColor());
    EXPECT_EQ(second.resolved(ColorScheme::dark), NamedColor::missingColor());
    EXPECT_FALSE(NamedColor::lookup("Ink", bundle).found);
    EXPECT_NE(log.find("\"Ink\""), std::string::npos) << log;
    EXPECT_EQ(log.find("\"Ink\""), log.rfind("\"Ink\"")) << log;

    // A bundle without a colour file says so once, and every name it is asked for shows magenta.
    const ovrix::testing::TemporaryFolder folder("graphics-no-colour-file");
    const auto& empty = folder.path();
    testing::internal::CaptureStderr();
    Color a("a", Bundle(empty.string())), b("b", Bundle(empty.string()));
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a.resolved(ColorScheme::light), NamedColor::missingColor());
    EXPECT_EQ(b.resolved(ColorScheme::dark), NamedColor::missingColor());
    EXPECT_EQ(log.find("Colors.json"), log.rfind("Colors.json")) << log;
    EXPECT_NE(log.find("\"b\""), std::string::npos) << log;
}
