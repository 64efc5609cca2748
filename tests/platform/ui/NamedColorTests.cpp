#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/support/TemporaryFolder.hpp"

using namespace platform;

namespace {

// A bundle whose colour "paint" is red in the light scheme and blue in the dark one, and "ink"
// black and white.
const Bundle& bundle() {
    static const Bundle b = [] {
        // Removed when the program ends.
        static const ovrix::testing::TemporaryFolder folder("ui-named-colours");
        std::ofstream(folder.path() / "Colors.json") << R"({"paint": {"light": "#FF0000", "dark": "#0000FF"},
                                                     "ink": {"light": "#000000", "dark": "#FFFFFF"}})";
        return Bundle(folder.path().string());
    }();
    return b;
}

// The same colour given three ways: as a colour view, as the foreground of a shape, as gradient stops.
AnyView swatches() {
    Color paint("paint", bundle());
    return HStack(0.0, {ColorView(paint).frame(10, 10), Rectangle().frame(10, 10).foregroundColor(paint),
                        Rectangle().fill(LinearGradient{Gradient({paint, paint.opacity(0.5)}), UnitPoint::leading(),
                                                        UnitPoint::trailing()})
                            .frame(10, 10)});
}

}  // namespace

TEST(NamedColors, DrawInTheColorSchemeWhereTheyStand) {
    TreeHost host(VStack(0.0, {swatches(), swatches().environment<ColorSchemeKey>(ColorScheme::dark)}), {30, 20});
    Bitmap b = host.render();
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    auto opaque = [](Pixel p) { return Pixel{p.red, p.green, p.blue, 255}; };
    for (int x : {5, 15, 21}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(opaque(b.pixel(x, 5)), red);
        EXPECT_EQ(opaque(b.pixel(x, 15)), blue);
    }
    // The gradient's second stop keeps its opacity in either scheme.
    EXPECT_NEAR(b.pixel(29, 5).alpha, 140, 8);
    EXPECT_NEAR(b.pixel(29, 15).alpha, 140, 8);
    EXPECT_NE(host.dump().find("Color rgba(0,0,1,1)"), std::string::npos) << host.dump();

    // A host's environment sets the scheme for the whole tree.
    EnvironmentValues dark;
    dark.set<ColorSchemeKey>(ColorScheme::dark);
    host.setEnvironment(dark);
    EXPECT_EQ(host.render().pixel(5, 5), blue);
}

TEST(NamedColors, AnimateBetweenTheValuesOfTheirScheme) {
    ManualClock clock;
    struct Swatch : View<Swatch> {
        State<bool> inked{false};
        std::shared_ptr<State<bool>> handle;
        explicit Swatch(std::shared_ptr<State<bool>> h) : handle(std::move(h)) {}
        AnyView body() const override {
            *handle = inked;
            return ColorView(Color(*inked ? "ink" : "paint", bundle())).frame(10, 10);
        }
    };
    auto handle = std::make_shared<State<bool>>(false);
    TreeHost host(Swatch(handle).environment<ColorSchemeKey>(ColorScheme::dark), {10, 10});
    host.update();
    withAnimation(Animation::linear(1), [&] { handle->set(true); });
    clock.advance(0.5);
    host.update();
    Color shown = host.graph().animations().presentedValues(*host.findName("Color")).colorAt(0);
    // Half-way from dark blue to dark white: never through the light red or black.
    EXPECT_NEAR(shown.red, 0.5, 1e-9);
    EXPECT_NEAR(shown.green, 0.5, 1e-9);
    EXPECT_NEAR(shown.blue, 1.0, 1e-9);
    EXPECT_EQ(host.render().pixel(5, 5), (Pixel{128, 128, 255, 255}));
}

TEST(NamedColors, TheDefaultForegroundIsTheLabelColourOfTheScheme) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        TreeHost host(Rectangle().frame(10, 10).environment<ColorSchemeKey>(scheme), {10, 10});
        const Pixel p = host.render().pixel(5, 5);
        EXPECT_EQ(p.red, scheme == ColorScheme::dark ? 255 : 0);
    }
}
