/*
 * Follows a theme through the view environment, from the place where it is applied to the views
 * nested below, and checks the design-time preview flag in a similar way. Small reader views
 * record what their bodies see in a shared vector or optional; a test builds a host, calls
 * update() to evaluate the bodies and then looks at the record. The theme tests use a fixture that
 * restores `current`, because changing one field for a subtree goes through a setter that replaces
 * it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Environment.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Theme/ThemeTesting.hpp"
#include "ui/Theme/IsPreviewKey.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

using namespace platform;
using namespace ovrix;
using ovrix::testing::differingFields;

namespace {

using Strings = std::vector<std::string>;

using ThemeEnvironment = ovrix::testing::CurrentThemeRestored;

// A themed view deep in a tree: notes the card radius it reads each time its body is evaluated.
struct RadiusReader : View<RadiusReader> {
    Environment<OvrixThemeConfiguration> theme;
    // Shared with the test, which has no access to the view itself once the tree holds it.
    std::shared_ptr<std::vector<double>> seen;
    explicit RadiusReader(std::shared_ptr<std::vector<double>> s) : seen(std::move(s)) {}
    AnyView body() const override {
        seen->push_back(theme->cardCornerRadius());
        return Rectangle().frame(10, 10);
    }
};

struct Nest : View<Nest> {
    std::shared_ptr<std::vector<double>> seen;
    explicit Nest(std::shared_ptr<std::vector<double>> s) : seen(std::move(s)) {}
    // The reader sits below two stacks and a padding, so the theme has to pass through layers that
    // do not mention it.
    AnyView body() const override { return VStack({HStack({RadiusReader(seen)}).padding()}); }
};

}  // namespace

TEST_F(ThemeEnvironment, AnAppliedThemeReachesNestedViewsAndLeavesTheProcessThemesAlone) {
    // Read first, which fixes the environment's default before the changes below, and held by
    // reference because its address is compared later.
    const OvrixThemeConfiguration& fallback = OvrixThemeConfiguration::defaultValue();
    const OvrixThemeConfiguration before = OvrixThemeConfiguration::current();
    auto seen = std::make_shared<std::vector<double>>();

    TreeHost host(applyTheme(Nest(seen), OvrixThemeConfiguration({.cardCornerRadius = 30})), {100, 100});
    host.update();
    ASSERT_FALSE(seen->empty());
    EXPECT_EQ(seen->back(), 30);
    EXPECT_EQ(differingFields(OvrixThemeConfiguration::current(), before), Strings{});
    EXPECT_EQ(&OvrixThemeConfiguration::defaultValue(), &fallback);

    // Without a theme above, a view reads the environment's default, whatever `current` holds now.
    OvrixThemeConfiguration::setCurrent(OvrixThemeConfiguration({.cardCornerRadius = fallback.cardCornerRadius() + 1}));
    // `current` now has a card radius one greater than the default's, so a reader that looked at
    // `current` would record a different number.
    host.setRootView(Nest(seen));
    host.update();
    EXPECT_EQ(seen->back(), fallback.cardCornerRadius());
    EXPECT_EQ(ovrixThemeConfiguration(EnvironmentValues()).cardCornerRadius(), fallback.cardCornerRadius());
}

TEST_F(ThemeEnvironment, ThemeChangesOneFieldForTheSubtreeAndMakesThatThemeCurrent) {
    auto seen = std::make_shared<std::vector<double>>();
    const OvrixThemeConfiguration applied({.primaryColor = Color{1, 0, 0, 1}, .cardCornerRadius = 30});
    TreeHost host(applyTheme(VStack({theme(Nest(seen), &OvrixThemeConfiguration::setCardCornerRadius, 20.0),
                                          RadiusReader(seen)}),
                                  applied),
                       {100, 100});
    host.update();
    // One reading from each of the two readers; the indexed checks below rely on the nested one
    // coming first.
    ASSERT_EQ(seen->size(), 2u);
    EXPECT_EQ((*seen)[0], 20);  // inside the change
    EXPECT_EQ((*seen)[1], 30);  // beside it: the applied theme
    // The change went through the setter: `current` is the applied theme with that field set.
    EXPECT_EQ(differingFields(OvrixThemeConfiguration::current(), applied), Strings{"cardCornerRadius"});
    EXPECT_EQ(OvrixThemeConfiguration::current().cardCornerRadius(), 20);
}

// A page hosted in a controller of its own (as the pager makes them) sees the theme when the
// environment it is built in is handed to that controller.
TEST_F(ThemeEnvironment, AHostedPageSeesTheThemeItsControllerIsGiven) {
    auto seen = std::make_shared<std::vector<double>>();
    HostingController page{Nest(seen)};
    EnvironmentValues environment;
    setOvrixThemeConfiguration(environment, OvrixThemeConfiguration({.cardCornerRadius = 25}));
    // Nothing above this page applies a theme, so the environment handed over here is its only
    // source for the 25, and it has to arrive before update().
    page.setEnvironment(environment);
    page.hostingView().host().update();
    ASSERT_FALSE(seen->empty());
    EXPECT_EQ(seen->back(), 25);
}

TEST(IsPreview, IsTrueOnlyWhenTheVariableIsExactlyOne) {
    struct Case {
        std::optional<const char*> value;
        bool preview;
    };
    struct PreviewReader : View<PreviewReader> {
        Environment<IsPreviewKey> isPreview;
        // Optional so that a body that never ran leaves it empty, which equals neither true nor
        // false in the final comparison.
        std::shared_ptr<std::optional<bool>> seen;
        explicit PreviewReader(std::shared_ptr<std::optional<bool>> s) : seen(std::move(s)) {}
        AnyView body() const override {
            *seen = static_cast<bool>(*isPreview);
            return Rectangle();
        }
    };
    for (auto [value, preview] : std::vector<Case>{{std::nullopt, false}, {"1", true}, {"0", false}, {"true", false},
                                                   {" 1", false}, {"1 ", false}, {"", false}}) {
        SCOPED_TRACE(value.value_or("(missing)"));
        // The last argument, 1, lets setenv overwrite the previous row's value. The variable
        // changes within one process, so the flag has to follow it from row to row; a result
        // cached from the first row would fail at the second.
        if (value) {
            setenv("OVRIX_DESIGN_TIME_PREVIEW", *value, 1);
        } else {
            unsetenv("OVRIX_DESIGN_TIME_PREVIEW");
        }
        EXPECT_EQ(isPreview(EnvironmentValues()), preview);
        auto seen = std::make_shared<std::optional<bool>>();
        TreeHost host(PreviewReader(seen), {10, 10});
        host.update();
        EXPECT_EQ(*seen, preview);
    }
    // Leaves the variable unset for tests that run later in this process.
    unsetenv("OVRIX_DESIGN_TIME_PREVIEW");
}
