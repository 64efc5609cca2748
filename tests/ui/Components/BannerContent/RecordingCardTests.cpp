#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Components/ContainerTesting.hpp"
#include "tests/ui/Components/Icons/IconTesting.hpp"
#include "ui/Components/BannerContent/Recording/AlertRecordingPrepareContent.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"
#include "platform/ui/detail/Rotation3DModifier.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// The recording page's way of showing its card: an alert card over the screen while a flag is set.
struct RecordingCardScreen : View<RecordingCardScreen> {
    std::shared_ptr<std::optional<State<bool>>> flag;
    State<bool> shown{true};
    explicit RecordingCardScreen(std::shared_ptr<std::optional<State<bool>>> flag) : flag(std::move(flag)) {}

    AnyView body() const override {
        *flag = shown;
        return cardAlert(ColorView(Color::white()), shown.binding(), [] { return AnyView(AlertRecordingPrepareContent()); },
                         nullptr);
    }
};

Node* turnedPicture(TreeHost& host) {
    return host.find([](Node& n) { return n.view().type() == typeid(Rotation3DModifier); });
}

}  // namespace

// The card comes in over 0.3 s and the appearance asks for the default animation; the picture's own
// 4-second turn, innermost, wins over both, turns again and again, and ends with the card.
TEST(AlertRecordingPrepareContent, TurnsOnItsOwnFourSecondsInsideACardComingInAndStopsWhenTheCardLeaves) {
    ManualClock clock;
    auto flag = std::make_shared<std::optional<State<bool>>>();
    TreeHost host(applyTheme(RecordingCardScreen(flag), containerTheme()), {390, 844}, 1, {47, 0, 34, 0});
    host.update();
    auto angle = [&] {
        Node* picture = turnedPicture(host);
        return picture ? shownDegrees(host, *picture) : -1.0;
    };
    const Animation turn = Animation::easeInOut(4);
    EXPECT_NEAR(angle(), 0, 1e-9);

    clock.advance(0.15);
    // The card is half-way in (a 0.3 s animation would have the picture half-way round by now).
    ASSERT_EQ(drawnFills(host, kCardColor).size(), 1u);
    EXPECT_NEAR(drawnFills(host, kCardColor)[0].opacity, 0.5, 1e-6);
    EXPECT_NEAR(angle(), 360 * turn.progress(0.15), 1e-6);
    EXPECT_LT(angle(), 1);

    for (double t : {1.0, 2.0, 3.0, 4.5, 6.0}) {
        clock.advance(t - clock.elapsed());
        // After a whole turn it starts again from facing front.
        EXPECT_NEAR(angle(), 360 * turn.progress(t > 4 ? t - 4 : t), 1e-6) << t << " s";
    }
    clock.advance(10 - clock.elapsed());  // half-way through the third turn
    EXPECT_NEAR(angle(), 180, 1e-6);
    EXPECT_TRUE(host.graph().isAnimating());

    (*flag)->set(false);
    host.update();
    clock.advance(0.35);
    host.update();
    EXPECT_EQ(turnedPicture(host), nullptr);
    EXPECT_TRUE(drawnFills(host, kCardColor).empty());
    EXPECT_FALSE(host.graph().isAnimating());

    // Shown again, the card starts afresh, facing front.
    (*flag)->set(true);
    host.update();
    const double shownAt = clock.elapsed();
    EXPECT_NEAR(angle(), 0, 1e-9);
    clock.advance(2);
    EXPECT_NEAR(angle(), 180, 1e-6) << clock.elapsed() - shownAt;
}
