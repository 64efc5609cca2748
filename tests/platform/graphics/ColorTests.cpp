#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/FileError.hpp"
#include "platform/graphics/ColorTable.hpp"
#include "platform/graphics/Gradient.hpp"
#include "platform/graphics/GraphicsError.hpp"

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

TEST(ColorTable, ResolvesNamesPerAppearance) {
    auto table = ColorTable::fromJSON(R"({"primary": "#FF0000", "background": {"light": "#FFFFFF", "dark": "#000000CC"}})");
    EXPECT_EQ(table.color("primary", Appearance::dark), (Color{1, 0, 0, 1}));
    EXPECT_EQ(table.color("background"), Color::white());
    EXPECT_EQ(table.color("background", Appearance::dark), (Color{0, 0, 0, 0xCC / 255.0}));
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
