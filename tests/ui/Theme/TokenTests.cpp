/*
 * Checks the design tokens against the assets behind them and against what gets drawn. Two tables
 * pair token functions with asset names; one test walks both and compares the tokens with the
 * colour file and the images of the framework bundle. Another renders two icons side by side and
 * counts pixels by colour, to tell an icon that takes the foreground colour from one that keeps
 * its own. The last checks the colours and direction of the gradients.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Shared/OvrixBundle.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/JSONReader.hpp"
#include "platform/graphics/NamedColor.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/TreeHost.hpp"
#include "ui/Theme/ColorTokens.hpp"
#include "ui/Theme/GradientTokens.hpp"
#include "ui/Theme/ImageTokens.hpp"

using namespace platform;
using namespace ovrix;

namespace {

struct ColorToken {
    // Holds the function and not its result, so building the table during static initialization
    // creates no colour.
    const Color& (*token)();
    const char* assetName;
};
// Base scale tokens drop their prefix in the asset name, ovrixBase50 being "50"; the others use
// the full token name.
const std::vector<ColorToken> kColors{
    {ColorTokens::ovrixBase50, "50"},     {ColorTokens::ovrixBase40, "40"},
    {ColorTokens::ovrixBase30, "30"},     {ColorTokens::ovrixBase20, "20"},
    {ColorTokens::ovrixBase15, "15"},     {ColorTokens::ovrixBase10, "10"},
    {ColorTokens::ovrixBase5, "5"},       {ColorTokens::ovrixBase2, "2"},
    {ColorTokens::ovrixBlack, "ovrixBlack"}, {ColorTokens::ovrixWhite, "ovrixWhite"},
    {ColorTokens::ovrixWhite80, "ovrixWhite80"}, {ColorTokens::ovrixError, "ovrixError"},
    {ColorTokens::ovrixSuccess, "ovrixSuccess"}, {ColorTokens::ovrixPrimary, "ovrixPrimary"},
    {ColorTokens::ovrixSecondary, "ovrixSecondary"}, {ColorTokens::ovrixBlue, "ovrixBlue"},
    {ColorTokens::ovrixGreen, "ovrixGreen"}, {ColorTokens::ovrixOrange, "ovrixOrange"},
    {ColorTokens::ovrixPurple, "ovrixPurple"}, {ColorTokens::ovrixRed, "ovrixRed"},
    {ColorTokens::ovrixYellow, "ovrixYellow"},
};

struct ImageToken {
    const Image& (*token)();
    const char* assetName;
};
const std::vector<ImageToken> kImages{
    {ImageTokens::arrowDown, "arrow_down"}, {ImageTokens::arrowLeft, "arrow_left"},
    {ImageTokens::arrowRight, "arrow_right"}, {ImageTokens::arrowUp, "arrow_up"},
    {ImageTokens::chevronDown, "chevron_down"}, {ImageTokens::chevronLeft, "chevron_left"},
    {ImageTokens::chevronRight, "chevron_right"}, {ImageTokens::chevronUp, "chevron_up"},
    {ImageTokens::alert, "alert"}, {ImageTokens::body, "body"}, {ImageTokens::bodyScan, "body_scan"},
    {ImageTokens::bodyScanLarge, "body_scan_large"}, {ImageTokens::bodyOverlay, "body_overlay"},
    {ImageTokens::book, "book"}, {ImageTokens::check, "check"}, {ImageTokens::checkboxChecked, "checkbox_checked"},
    {ImageTokens::checboxUnchecked, "checkbox_unchecked"}, {ImageTokens::close, "close"}, {ImageTokens::help, "help"},
    {ImageTokens::info, "info"}, {ImageTokens::loading, "loading"}, {ImageTokens::minus, "minus"},
    {ImageTokens::phone, "phone"}, {ImageTokens::play, "play"}, {ImageTokens::plus, "plus"},
    {ImageTokens::rotate, "rotate"}, {ImageTokens::ruler, "ruler"}, {ImageTokens::spin, "spin"},
    {ImageTokens::user, "user"}, {ImageTokens::volumeLow, "volume_low"}, {ImageTokens::volumeMedium, "volume_medium"},
    {ImageTokens::volumeHigh, "volume_high"}, {ImageTokens::volumeMute, "volume_mute"},
    {ImageTokens::moveCameraUp, "move_camera_up"}, {ImageTokens::moveCameraDown, "move_camera_down"},
    {ImageTokens::phonePosition, "phone_position"},
};

// Counts the drawn pixels of columns [fromX, toX) by whether they are (close to) `colour`.
std::pair<int, int> countPixels(const Bitmap& b, int fromX, int toX, Pixel colour) {
    int matching = 0, other = 0;
    for (int y = 0; y < b.pixelHeight(); ++y) {
        for (int x = fromX; x < toX; ++x) {
            Pixel p = b.pixel(x, y);
            // Mostly transparent pixels, such as faint antialiased edges, count on neither side.
            if (p.alpha < 128) continue;
            // Each channel may be off by up to 7: (5, 0, 250) counts as the blue (0, 0, 255),
            // while (8, 0, 255) does not. Alpha plays no part here.
            bool near = std::abs(p.red - colour.red) < 8 && std::abs(p.green - colour.green) < 8 &&
                        std::abs(p.blue - colour.blue) < 8;
            (near ? matching : other) += 1;
        }
    }
    return {matching, other};
}

}  // namespace

// Every colour token is the colour of its exact asset name in the framework bundle, which gives it
// a light and a dark value of its own; every icon token is an SVG of its asset name there.
TEST(Tokens, EveryTokenResolvesInTheFrameworkBundleInBothColorSchemes) {
    // The loops check only what the tables hold, so these counts catch a lost row. A new token
    // needs both a row and a higher count.
    ASSERT_EQ(kColors.size(), 21u);
    ASSERT_EQ(kImages.size(), 36u);
    auto path = ovrixBundle().pathForResource(NamedColor::kFileName, NamedColor::kFileType);
    ASSERT_TRUE(path);
    // The file is also read directly, so that the light and dark entries are checked in the data
    // itself and not through a resolved colour.
    JSONReader file = JSONReader::parse(FileManager::defaultManager().readText(*path));
    for (const auto& [token, assetName] : kColors) {
        SCOPED_TRACE(assetName);
        const Color& color = token();
        EXPECT_EQ(&token(), &color);  // made once
        ASSERT_TRUE(color.named);
        EXPECT_EQ(color.named->name, assetName);
        EXPECT_TRUE(color.named->found);
        ASSERT_TRUE(file.contains(assetName));
        EXPECT_TRUE(file[assetName].contains("light"));
        EXPECT_TRUE(file[assetName].contains("dark"));
        EXPECT_NE(color.resolved(ColorScheme::light), NamedColor::missingColor());
    }
    for (const auto& [token, assetName] : kImages) {
        SCOPED_TRACE(assetName);
        // Bound by reference because the next check compares addresses: two calls must return the
        // same object, and a copy would have an address of its own.
        const Image& image = token();
        EXPECT_EQ(&token(), &image);
        ASSERT_TRUE(image.asset);
        EXPECT_EQ(image.asset->name, assetName);
        EXPECT_TRUE(image.asset->svg);
        EXPECT_GT(image.naturalSize().width, 0);
        // The name is turned into a std::string because == on two C strings would compare
        // addresses, not text.
        EXPECT_EQ(image.mode, std::string(assetName) == "phone_position" ? Image::RenderingMode::original
                                                                         : Image::RenderingMode::templateMode);
    }
    // The base scale's one-digit names have no leading zero.
    EXPECT_EQ(ColorTokens::ovrixBase5().named->name, "5");
    EXPECT_EQ(ColorTokens::ovrixBase2().named->name, "2");
}

TEST(Tokens, TemplateIconsTakeTheForegroundColourAndThePhonePositionKeepsItsOwn) {
    const Color blue{0, 0, 1, 1};
    // Two 48-point icons with no spacing fill the 96 × 48 host, and scale 2 makes that 192 × 96
    // pixels. The first icon thus owns columns 0 to 95 and the second 96 to 191, the ranges
    // counted below; spacing would shift that border.
    TreeHost host(HStack(0.0, {ImageTokens::close().resizable().frame(48, 48),
                                    ImageTokens::phonePosition().resizable().frame(48, 48)})
                           .foregroundColor(blue),
                       {96, 48}, 2);
    Bitmap b = host.render();
    auto [closeBlue, closeOther] = countPixels(b, 0, 96, {0, 0, 255, 255});
    // The minimum of 300, out of 96 × 96 = 9216 pixels, keeps an icon that drew nothing from
    // passing on the zero count alone.
    EXPECT_GT(closeBlue, 300);
    EXPECT_EQ(closeOther, 0);
    auto [phoneBlue, phoneOther] = countPixels(b, 96, 192, {0, 0, 255, 255});
    // The foreground colour is set on the stack around both icons, so finding no blue here shows
    // that this one was not tinted.
    EXPECT_EQ(phoneBlue, 0);
    EXPECT_GT(phoneOther, 300);
}

TEST(Tokens, TheOutlineGradientRunsLeadingToTrailingAndEndsWhereItStarts) {
    const LinearGradient& g = GradientTokens::ovrixGradient();
    EXPECT_EQ(g.startPoint, UnitPoint::leading());
    EXPECT_EQ(g.endPoint, UnitPoint::trailing());
    std::vector<Color> colors;
    for (const auto& stop : g.gradient.stops()) colors.push_back(stop.color);
    EXPECT_EQ(colors, (std::vector<Color>{ColorTokens::ovrixPurple(), ColorTokens::ovrixBlue(), ColorTokens::ovrixGreen(),
                                          ColorTokens::ovrixYellow(), ColorTokens::ovrixOrange(), ColorTokens::ovrixRed(),
                                          ColorTokens::ovrixPurple()}));
    // Seven evenly spaced stops lie at i / 6, so the fourth, yellow, sits at 3 / 6 = 0.5.
    EXPECT_DOUBLE_EQ(g.gradient.stops()[3].location, 0.5);

    const LinearGradient& error = GradientTokens::ovrixErrorGradient();
    EXPECT_EQ(error.gradient.solidColor(), ColorTokens::ovrixRed());
    EXPECT_EQ(&GradientTokens::ovrixGradient(), &g);
}
