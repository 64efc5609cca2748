#include <gtest/gtest.h>

#include <functional>
#include <optional>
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

// The containers bring no colour to what they hold: a host's text that sets none is drawn in the
// foreground chosen round the container or, where nobody chose one, in the platform's label colour
// of the appearance, never in the theme's text colour; a text with a colour of its own keeps it.
TEST(ContainerForeground, PlainTextInAContainerTakesTheForegroundRoundItOrThePlatformDefault) {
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
    // A theme whose text colour is like no other, so that taking it shows.
    const OvrixThemeConfiguration theme({.textColor = Color::rgb8(90, 20, 20)});
    const Color ownColour = Color::rgb8(0, 120, 0);
    const Color round = Color::rgb8(20, 40, 160);
    for (const auto& [name, present] : containers) {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            for (const std::optional<Color>& chosen : {std::optional<Color>(), std::optional<Color>(round)}) {
                SCOPED_TRACE(name + (scheme == ColorScheme::dark ? " dark" : " light") + (chosen ? " chosen" : " default"));
                ManualClock clock;
                AnyView content = VStack({Text("Plain"), Text("Own").foregroundColor(ownColour)});
                AnyView root = applyTheme(present(content), theme);
                if (chosen) root = root.foregroundColor(*chosen);
                TreeHost host(root, {390, 844});
                EnvironmentValues environment;
                environment.set<ColorSchemeKey>(scheme);
                host.setEnvironment(environment);
                clock.advance(1);
                EXPECT_EQ(drawnColor(host, "Plain"), chosen.value_or(environment.foregroundColorOrDefault()));
                EXPECT_EQ(drawnColor(host, "Own"), ownColour);
            }
        }
    }
}
