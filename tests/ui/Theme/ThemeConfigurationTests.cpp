/*
 * Pins down how a theme is built, changed and shared through the process-wide `current`. Tests
 * construct themes through the different initializers and use differingFields to name what differs
 * from an expected theme. A setter changes its object and also makes the whole of it `current`, so
 * several tests first install a theme unlike the defaults to make a leak or a missing write
 * visible. The fixture puts `current` back after each test, and the last test works in a child
 * process because the environment's default is fixed by its first read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/ui/Theme/ThemeTesting.hpp"
#include "ui/Theme/ColorTokens.hpp"
#include "ui/Theme/GradientTokens.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

using namespace platform;
using namespace ovrix;
using ovrix::testing::differingFields;

namespace {

using Strings = std::vector<std::string>;

using ThemeConfiguration = ovrix::testing::CurrentThemeRestored;

// A theme that differs from init() in every colour and font, and every radius.
OvrixThemeConfiguration unusual() {
    // The arguments are positional, 27 in all: 13 colours, the gradient, 4 more colours, 5 fonts
    // and 4 radii. The radii 1 to 4 differ from each other and from the default 12, so a radius
    // left at its default shows up in differingFields.
    const Color red{1, 0, 0, 1};
    const Font big = Font::system(40);
    return OvrixThemeConfiguration(red, red, red, red, red, red, red, red, red, red, red, red, red,
                                   LinearGradient{Gradient({red}), UnitPoint::top(), UnitPoint::bottom()}, red, red, red,
                                   red, big, big, big, big, big, 1.0, 2.0, 3.0, 4.0);
}

}  // namespace

TEST_F(ThemeConfiguration, DefaultsAreTheTokensTitleToBodyFontsAndTwelvePointCorners) {
    const OvrixThemeConfiguration theme;
    EXPECT_EQ(theme.primaryColor(), ColorTokens::ovrixPrimary());
    EXPECT_EQ(theme.secondaryColor(), ColorTokens::ovrixSecondary());
    EXPECT_EQ(theme.disabledColor(), ColorTokens::ovrixBase5());
    EXPECT_EQ(theme.shaddowColor(), ColorTokens::ovrixBase10());
    EXPECT_EQ(theme.borderColor(), ColorTokens::ovrixBase20());
    EXPECT_EQ(theme.successColor(), ColorTokens::ovrixSuccess());
    EXPECT_EQ(theme.errorColor(), ColorTokens::ovrixError());
    EXPECT_EQ(theme.primaryIconColor(), ColorTokens::ovrixBlack());
    EXPECT_EQ(theme.secondaryIconColor(), ColorTokens::ovrixBlack());
    EXPECT_EQ(theme.iconBackgroundColor(), ColorTokens::ovrixPrimary());
    EXPECT_EQ(theme.overlayColor(), ColorTokens::ovrixBase50());
    EXPECT_EQ(theme.backgroundColor(), ColorTokens::ovrixWhite());
    EXPECT_EQ(theme.secondaryBackgroundColor(), ColorTokens::ovrixBase2());
    EXPECT_TRUE(ovrix::testing::sameGradient(theme.outlineGradient(), GradientTokens::ovrixGradient()));
    EXPECT_EQ(theme.titleTextColor(), ColorTokens::ovrixBlack());
    EXPECT_EQ(theme.textColor(), ColorTokens::ovrixBlack());
    EXPECT_EQ(theme.disabledTextColor(), ColorTokens::ovrixBase20());
    EXPECT_EQ(theme.buttonTextColor(), ColorTokens::ovrixBlack());
    EXPECT_EQ(theme.largeTitleFont(), Font::largeTitle());
    EXPECT_EQ(theme.titleFont(), Font::title());
    EXPECT_EQ(theme.secondaryTitleFont(), Font::title2());
    EXPECT_EQ(theme.tertiaryTitleFont(), Font::title3());
    EXPECT_EQ(theme.bodyFont(), Font::body());
    for (double r : {theme.primaryButtonCornerRadius(), theme.smallButtonCornerRadius(), theme.cardCornerRadius(),
                     theme.sheetCornerRadius()}) {
        EXPECT_EQ(r, 12);
    }
    // The overlay dims what lies under it, in both appearances.
    EXPECT_LT(theme.overlayColor().resolved(ColorScheme::light).alpha, 1);
    EXPECT_LT(theme.overlayColor().resolved(ColorScheme::dark).alpha, 1);

    // The fixed theme offered to hosts differs in its secondary title font only: title 3.
    EXPECT_EQ(differingFields(OvrixThemeConfiguration::defaultConfiguration(), theme), Strings{"secondaryTitleFont"});
    // differingFields gives only the field's name, so its value is checked separately.
    EXPECT_EQ(OvrixThemeConfiguration::defaultConfiguration().secondaryTitleFont(), Font::title3());
}

TEST_F(ThemeConfiguration, TheThreeInitializersTakeTheirArgumentsAndLeaveCurrentAlone) {
    // With `current` far from the defaults, an initializer that filled absent arguments from it
    // would differ from `plain` below.
    OvrixThemeConfiguration::setCurrent(unusual());
    const OvrixThemeConfiguration byFields({.cardCornerRadius = 20});
    const OvrixThemeConfiguration allAbsent(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt);
    // Two different colours are needed to catch a swap. Red is passed as the 17th argument and
    // blue as the 18th, and the getters must return red for button text and blue for disabled
    // text; with one colour for both, the order could not be seen.
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // In this initializer the button text colour comes before the disabled text colour.
    const OvrixThemeConfiguration someGiven(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, red, blue, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt, 20.0, std::nullopt);
    EXPECT_EQ(differingFields(OvrixThemeConfiguration::current(), unusual()), Strings{});

    const OvrixThemeConfiguration plain;
    EXPECT_EQ(differingFields(byFields, plain), Strings{"cardCornerRadius"});
    EXPECT_EQ(byFields.cardCornerRadius(), 20);
    EXPECT_EQ(differingFields(allAbsent, plain), Strings{});
    // The list follows the field order of differingFields, not the argument order, so
    // disabledTextColor comes first.
    EXPECT_EQ(differingFields(someGiven, plain), (Strings{"disabledTextColor", "buttonTextColor", "cardCornerRadius"}));
    EXPECT_EQ(someGiven.buttonTextColor(), red);
    EXPECT_EQ(someGiven.disabledTextColor(), blue);
}

TEST_F(ThemeConfiguration, EveryFieldWriteMakesTheWholeThemeCurrent) {
    OvrixThemeConfiguration::setCurrent(unusual());
    OvrixThemeConfiguration theme;
    // `theme` was built from the defaults, so this one write replaces the unusual `current` as a
    // whole, not just its card radius.
    theme.setCardCornerRadius(20);
    // All 27 fields of `theme`: the unusual colours and fonts are gone.
    OvrixThemeConfiguration expected({.cardCornerRadius = 20});
    EXPECT_EQ(differingFields(OvrixThemeConfiguration::current(), expected), Strings{});

    // A write of the value a field already holds still replaces `current`.
    OvrixThemeConfiguration::setCurrent(unusual());
    OvrixThemeConfiguration same;
    same.setPrimaryColor(same.primaryColor());
    EXPECT_EQ(differingFields(OvrixThemeConfiguration::current(), OvrixThemeConfiguration()), Strings{});

    // A write to a field of `current` itself leaves `current` holding the new value with the rest.
    OvrixThemeConfiguration::setCurrent(unusual());
    OvrixThemeConfiguration::current().setSheetCornerRadius(30);
    // The sheet radius goes from 4 to 30 and the other 26 fields stay unusual, because the written
    // object was the unusual theme and not a default one.
    EXPECT_EQ(differingFields(OvrixThemeConfiguration::current(), unusual()), Strings{"sheetCornerRadius"});
    EXPECT_EQ(OvrixThemeConfiguration::current().sheetCornerRadius(), 30);
}

// Radii come from the host: whatever it gives, views get a radius they can draw.
TEST_F(ThemeConfiguration, CornerRadiiFromTheHostAreKeptDrawable) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double given;
        double kept;
    };
    // Radii are limited to 0 through 1000: -5 becomes 0, while 5000 and infinity become 1000. NaN
    // has no place in that range and gives the default 12. Each row takes three ways in, the
    // by-field initializer, a setter and the optional arguments, and the limits must be the same
    // in each.
    for (auto [given, kept] : std::vector<Case>{{20, 20}, {0, 0}, {-5, 0}, {-inf, 0}, {NAN, 12}, {inf, 1000}, {5000, 1000}}) {
        SCOPED_TRACE(given);
        OvrixThemeConfiguration theme({.primaryButtonCornerRadius = given});
        EXPECT_EQ(theme.primaryButtonCornerRadius(), kept);
        theme.setSmallButtonCornerRadius(given);
        EXPECT_EQ(theme.smallButtonCornerRadius(), kept);
        OvrixThemeConfiguration optional(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, given);
        EXPECT_EQ(optional.sheetCornerRadius(), kept);
    }
}

// A host may write `current` from another thread while views read it: every read is one whole theme.
TEST_F(ThemeConfiguration, CurrentIsReadWholeWhileAnotherThreadWritesIt) {
    // Ties the radii and the primary colour together, so that a mixture of two writes can be
    // recognised within a single theme.
    auto uniform = [](double radius, Color color) {
        return OvrixThemeConfiguration({.primaryColor = color,
                                        .primaryButtonCornerRadius = radius,
                                        .smallButtonCornerRadius = radius,
                                        .cardCornerRadius = radius,
                                        .sheetCornerRadius = radius});
    };
    // Atomic because the writer sets it while the loop below polls it. It is set after the last
    // write, so reading true means that all 2000 are done.
    std::atomic<bool> done{false};
    std::thread host([&] {
        // Even steps publish radius 2 with blue through a setter, odd steps radius 1 with red
        // through setCurrent, so both ways of writing compete with the reads.
        for (int i = 0; i < 2000; ++i) {
            if (i % 2) {
                OvrixThemeConfiguration::setCurrent(uniform(1, Color{1, 0, 0, 1}));
            } else {
                uniform(2, Color{0, 0, 1, 1}).setTitleFont(Font::title());  // a field write makes it current
            }
        }
        done = true;
    });
    int reads = 0;
    while (!done || reads < 100) {
        // One copy serves all the checks. Separate calls to current() could fall on either side of
        // a write and disagree even when each theme is whole.
        const OvrixThemeConfiguration seen = OvrixThemeConfiguration::current();
        const double r = seen.cardCornerRadius();
        ++reads;
        if (r == 12) continue;  // not written yet
        ASSERT_TRUE(r == 1 || r == 2);
        EXPECT_EQ(seen.primaryButtonCornerRadius(), r);
        EXPECT_EQ(seen.sheetCornerRadius(), r);
        // Blue is 1 in the radius 2 theme and 0 in the radius 1 theme, so the colour must come
        // from the same write as the radius.
        EXPECT_EQ(seen.primaryColor().blue, r == 2 ? 1.0 : 0.0);
    }
    // Joined before the fixture restores `current`, so no late write can land after TearDown.
    host.join();
}

// The environment's default is `current` as it was when first read. Run in a fresh process, where
// nothing has read it yet.
TEST_F(ThemeConfiguration, DefaultValueIsCurrentAtItsFirstReadAndNeverChangesAfter) {
    // This style starts the test binary again for the child instead of only forking, so a default
    // already read by an earlier test is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the child, the unusual theme becomes current before the first defaultValue() read. Two
    // later changes, one by setCurrent and one by a setter, must neither show in the value nor
    // move the object. A failed expectation in the child would not be reported by the parent, so
    // the verdict travels as the exit code: 0 when frozen, 1 otherwise.
    EXPECT_EXIT(
        {
            OvrixThemeConfiguration::setCurrent(unusual());
            const OvrixThemeConfiguration& first = OvrixThemeConfiguration::defaultValue();
            OvrixThemeConfiguration::setCurrent(OvrixThemeConfiguration());
            OvrixThemeConfiguration later;
            later.setTitleFont(Font::caption());
            bool frozen = differingFields(first, unusual()).empty() &&
                          differingFields(OvrixThemeConfiguration::defaultValue(), unusual()).empty() &&
                          &first == &OvrixThemeConfiguration::defaultValue();
            std::exit(frozen ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
