#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"
#include "ui/Components/BottomSheet/BottomSheet.hpp"
#include "ui/Components/Card/OvrixCard.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"
#include "ui/Components/Card/OvrixCardBanner.hpp"
#include "ui/Theme/ColorTokens.hpp"

using namespace platform;
using namespace ovrix;

namespace {

// The colour each text was drawn in, by its words.
std::optional<Color> drawnColor(TreeHost& host, const std::string& words) {
    for (const auto& item : host.record().items()) {
        if (item.kind != DisplayItem::Kind::text || item.text->text() != words) continue;
        if (const auto* color = std::get_if<Color>(&item.paint)) return *color;
    }
    return std::nullopt;
}

}  // namespace

// A host's text that sets no colour, inside any of the containers, is drawn in the theme's text
// colour (the one that reads on the container's background), in both appearances, whatever foreground
// was chosen round the container; a text with a colour of its own keeps it.
TEST(ContainerForeground, PlainTextInAContainerTakesTheThemesTextColourInBothAppearances) {
    using Present = std::function<AnyView(AnyView content)>;
    const std::vector<std::pair<std::string, Present>> containers{
        {"alert card", [](AnyView c) { return cardAlert(EmptyView(), Binding<bool>::constant(true), [c] { return c; }, nullptr); }},
        {"top banner", [](AnyView c) { return cardBanner(EmptyView(), Binding<bool>::constant(true), [c] { return c; }, nullptr); }},
        {"bottom banner",
         [](AnyView c) {
             return cardBanner(EmptyView(), Binding<bool>::constant(true), Position::bottom, false, [c] { return c; }, nullptr);
         }},
        {"bare card", [](AnyView c) { return AnyView(OvrixCard(OvrixCardStyle::alert, [c] { return c; })); }},
        {"bottom sheet", [](AnyView c) { return bottomSheet(EmptyView(), Binding<bool>::constant(true), 300, nullptr, [c] { return c; }); }},
    };
    const Color hostText = Color::rgb8(90, 20, 20);
    const Color ownColour = Color::rgb8(0, 120, 0);
    for (const auto& [name, present] : containers) {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            for (const auto& theme : {OvrixThemeConfiguration(), OvrixThemeConfiguration({.textColor = hostText})}) {
                SCOPED_TRACE(name + (scheme == ColorScheme::dark ? " dark" : " light"));
                ManualClock clock;
                AnyView content = VStack({Text("Plain"), Text("Own").foregroundColor(ownColour)});
                TreeHost host(applyTheme(present(content), theme).foregroundColor(Color::white()), {390, 844});
                EnvironmentValues environment;
                environment.set<ColorSchemeKey>(scheme);
                host.setEnvironment(environment);
                clock.advance(1);
                EXPECT_EQ(drawnColor(host, "Plain"), theme.textColor().resolved(scheme));
                EXPECT_EQ(drawnColor(host, "Own"), ownColour);
            }
        }
    }
}
