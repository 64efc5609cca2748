#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Window.hpp"
#include "testing/scan/ScriptedPerson.hpp"

using namespace ovrix::scan;
using namespace platform;

// The scripted person presses a button once it has been in sight for the reaction time, counted from
// when it came into sight, also when that was right after the press before: each press comes one
// reaction time after its button appeared, never sooner than one after the last.
TEST(ScriptedPerson, PressesEachButtonOneReactionTimeAfterItAppeared) {
    constexpr double reaction = 2;
    constexpr double frame = 0.1;
    const struct {
        const char* after;  // what is in sight once the first button is pressed
        const char* next;
    } cases[] = {{"the next card's button, at once", "Second"}, {"the same button, still there", "First"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        ManualClock clock;
        auto presses = std::make_shared<std::vector<std::pair<std::string, double>>>();
        auto button = [&](const std::string& text) {
            return AnyView(Button([presses, text, &clock] { presses->emplace_back(text, clock.elapsed()); }, Text(text)));
        };
        auto window = std::make_shared<Window>(Rect{0, 0, 200, 200});
        auto screen = std::make_shared<HostingController>(button("First"));
        window->setRootViewController(screen);
        auto canvas = Canvas::ofSize({200, 200}, 0.5);
        ScriptedPerson person(*window, {"First", "Second"}, reaction, nullptr);

        bool switched = false;
        for (int i = 0; i < 200 && presses->size() < 2; ++i) {
            window->render(canvas);
            person.look();
            if (presses->size() == 1 && !switched) {
                screen->setRootView(button(c.next));
                switched = true;
            }
            clock.advance(frame);
        }
        ASSERT_EQ(presses->size(), 2u);
        EXPECT_EQ((*presses)[0].first, "First");
        EXPECT_NEAR((*presses)[0].second, reaction, 0.05);
        EXPECT_EQ((*presses)[1].first, c.next);
        // Seen at the frame after the press.
        EXPECT_NEAR((*presses)[1].second - (*presses)[0].second, reaction + frame, 0.05);
    }
}
