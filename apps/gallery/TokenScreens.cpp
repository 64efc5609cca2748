/*
 * Lays out the theme's colours, icons and illustrations as one static view. Two tables pair the
 * address of a token with its caption; swatch() and icon() turn a pair into a cell of fixed size,
 * and rows() packs the cells into a grid in table order. The place of an entry in its table is
 * therefore its place on the screen. The theme is a default-constructed configuration, so the
 * default look is what appears.
 */
#include "TokenScreens.hpp"

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Image.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui/Theme/ColorTokens.hpp"
#include "ui/Theme/ImageTokens.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

using namespace platform;
using ovrix::ColorTokens;
using ovrix::ImageTokens;

namespace gallery {

namespace {

const Font kCaption = Font::system(9);

// Rows of `perRow` views, left-aligned.
AnyView rows(std::vector<AnyView> views, std::size_t perRow, double spacing) {
    std::vector<AnyView> lines;
    // `perRow` must be at least 1: with 0 the index would stand still and the loop would not end.
    // No views give an empty stack.
    for (std::size_t i = 0; i < views.size(); i += perRow) {
        // min() ends the last line with the list: 7 views in rows of 3 make lines of 3, 3 and 1.
        // The views are copied, so `views` keeps its size while the loop reads it.
        std::vector<AnyView> line(views.begin() + i, views.begin() + std::min(views.size(), i + perRow));
        lines.push_back(HStack(VerticalAlignment::top, spacing, std::move(line)));
    }
    return VStack(HorizontalAlignment::leading, spacing, std::move(lines));
}

// The fixed frame lines the columns up whatever the name's length: of 118 points the square takes
// 26 and the gap 6, which leaves 86 for the text. The outline marks the square's edge even where
// its fill matches the background.
AnyView swatch(const Color& color, const std::string& name, const ovrix::OvrixThemeConfiguration& theme) {
    return HStack(6.0, {RoundedRectangle(6).fill(color).frame(26, 26).overlay(RoundedRectangle(6).stroke(theme.borderColor(), 1)),
                        Text::verbatim(name).font(kCaption).frame(FlexFrame{.maxWidth = infinity, .alignment = Alignment::leading()})})
        .frame(118, 28);
}

// Glyph and gap use 26 of the 40 points, leaving 14 for the name; the one-line limit keeps a long
// one such as checkbox_unchecked from wrapping.
AnyView icon(const Image& image, const std::string& name) {
    return VStack(2.0, {image.frame(24, 24), Text::verbatim(name).font(Font::system(6.5)).lineLimit(1)}).frame(44, 40);
}

}  // namespace

AnyView tokensScreen() {
    const ovrix::OvrixThemeConfiguration theme;
    // The accessors return references, which is what lets their addresses be taken. The 21 entries
    // fill seven rows of three.
    const std::vector<std::pair<const Color*, const char*>> colors{
        {&ColorTokens::ovrixBase50(), "50"}, {&ColorTokens::ovrixBase40(), "40"}, {&ColorTokens::ovrixBase30(), "30"},
        {&ColorTokens::ovrixBase20(), "20"}, {&ColorTokens::ovrixBase15(), "15"}, {&ColorTokens::ovrixBase10(), "10"},
        {&ColorTokens::ovrixBase5(), "5"}, {&ColorTokens::ovrixBase2(), "2"}, {&ColorTokens::ovrixBlack(), "ovrixBlack"},
        {&ColorTokens::ovrixWhite(), "ovrixWhite"}, {&ColorTokens::ovrixWhite80(), "ovrixWhite80"},
        {&ColorTokens::ovrixError(), "ovrixError"}, {&ColorTokens::ovrixSuccess(), "ovrixSuccess"},
        {&ColorTokens::ovrixPrimary(), "ovrixPrimary"}, {&ColorTokens::ovrixSecondary(), "ovrixSecondary"},
        {&ColorTokens::ovrixBlue(), "ovrixBlue"}, {&ColorTokens::ovrixGreen(), "ovrixGreen"},
        {&ColorTokens::ovrixOrange(), "ovrixOrange"}, {&ColorTokens::ovrixPurple(), "ovrixPurple"},
        {&ColorTokens::ovrixRed(), "ovrixRed"}, {&ColorTokens::ovrixYellow(), "ovrixYellow"}};
    std::vector<AnyView> swatches;
    for (const auto& [color, name] : colors) swatches.push_back(swatch(*color, name, theme));

    // The 32 entries fill four rows of eight. Captions are plain literals, so renaming an accessor
    // leaves its caption as it was.
    const std::vector<std::pair<const Image*, const char*>> icons{
        {&ImageTokens::arrowDown(), "arrow_down"}, {&ImageTokens::arrowLeft(), "arrow_left"},
        {&ImageTokens::arrowRight(), "arrow_right"}, {&ImageTokens::arrowUp(), "arrow_up"},
        {&ImageTokens::chevronDown(), "chevron_down"}, {&ImageTokens::chevronLeft(), "chevron_left"},
        {&ImageTokens::chevronRight(), "chevron_right"}, {&ImageTokens::chevronUp(), "chevron_up"},
        {&ImageTokens::alert(), "alert"}, {&ImageTokens::bodyScan(), "body_scan"},
        {&ImageTokens::bodyOverlay(), "body_overlay"}, {&ImageTokens::book(), "book"}, {&ImageTokens::check(), "check"},
        {&ImageTokens::checkboxChecked(), "checkbox_checked"}, {&ImageTokens::checboxUnchecked(), "checkbox_unchecked"},
        {&ImageTokens::close(), "close"}, {&ImageTokens::help(), "help"}, {&ImageTokens::info(), "info"},
        {&ImageTokens::loading(), "loading"}, {&ImageTokens::minus(), "minus"}, {&ImageTokens::phone(), "phone"},
        {&ImageTokens::play(), "play"}, {&ImageTokens::plus(), "plus"}, {&ImageTokens::rotate(), "rotate"},
        {&ImageTokens::ruler(), "ruler"}, {&ImageTokens::user(), "user"}, {&ImageTokens::volumeLow(), "volume_low"},
        {&ImageTokens::volumeMedium(), "volume_medium"}, {&ImageTokens::volumeHigh(), "volume_high"},
        {&ImageTokens::volumeMute(), "volume_mute"}, {&ImageTokens::moveCameraUp(), "move_camera_up"},
        {&ImageTokens::moveCameraDown(), "move_camera_down"}};
    std::vector<AnyView> glyphs;
    for (const auto& [image, name] : icons) glyphs.push_back(icon(*image, name));

    // Bottom alignment stands drawings of 104 to 119 points in height on one line.
    AnyView illustrations = HStack(VerticalAlignment::bottom, 14.0,
                                   {ImageTokens::bodyScanLarge().resizable().frame(104, 104),
                                    ImageTokens::body().resizable().frame(54, 111),
                                    ImageTokens::spin().resizable().frame(50, 119),
                                    ImageTokens::phonePosition().resizable().frame(55, 110)});

    // The background comes first because later children lie over it, and it alone extends past the
    // safe area. The swatch grid is 3 × 118 + 2 × 4 = 362 points wide and the icon grid 8 × 44 + 7
    // × 2 = 366, so a wider cell or another column needs a wider screen.
    return ZStack({
        ColorView(theme.backgroundColor()).ignoresSafeArea(),
        VStack(HorizontalAlignment::leading, 18.0,
               {rows(std::move(swatches), 3, 4), rows(std::move(glyphs), 8, 2).foregroundColor(theme.primaryIconColor()),
                illustrations.foregroundColor(theme.primaryIconColor())})
            .foregroundColor(theme.textColor()),
    });
}

}  // namespace gallery
