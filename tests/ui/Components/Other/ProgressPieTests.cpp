/*
 * Checks that the pie animates a change of its bound value at constant speed, on a clock that
 * moves only when the test advances it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/TreeHost.hpp"
#include "ui/Components/Other/ProgressPie.hpp"

using namespace platform;
using namespace ovrix;

namespace {
// The recording page's pie: 150 × 150, inset 10, each count over half a second, bound to the
// page's own value (handed out through `handle`).
struct Page : View<Page> {
    State<double> progress{0.3};
    std::shared_ptr<State<double>> handle;
    explicit Page(std::shared_ptr<State<double>> handle) : handle(std::move(handle)) {}
    // Replaces the test's placeholder state with the page's own, so a later set through the handle
    // reaches the pie.
    AnyView body() const override {
        *handle = progress;
        return ProgressPie(progress.binding(), 10, 0.5).frame(150, 150);
    }
};
}  // namespace

TEST(ProgressPie, SweepsEachChangeOfItsValueLinearlyInsideItsDisc) {
    ManualClock clock;
    auto progress = std::make_shared<State<double>>(0.0);
    TreeHost host(Page(progress), {390, 844});
    host.update();
    Node* pie = host.findName("PieShape");
    ASSERT_NE(pie, nullptr);
    // The inset of 10 applies on both sides: 150 - 2 * 10 = 130, while the circle keeps the full
    // 150.
    EXPECT_EQ(pie->frame().size, (Size{130, 130}));
    EXPECT_EQ(host.findName("Circle")->frame().size, (Size{150, 150}));

    progress->set(0.4);
    auto shown = [&] { return host.graph().animations().presentedValues(*host.findName("PieShape")).at(0); };
    // Times count from the clock's start, so each pass advances only by the difference. The
    // expected values are 0.3, 0.325, 0.35 and 0.4; an eased curve would miss 0.325.
    for (double t : {0.0, 0.125, 0.25, 0.5}) {
        clock.advance(t - clock.elapsed());
        EXPECT_NEAR(shown(), 0.3 + 0.1 * t / 0.5, 1e-9) << t << " s";
    }
}
