/*
 * Checks the recording overlay in two ways: by the layout tree it dumps, and by the pixels it
 * draws over a known pattern while a hand-driven clock moves its pulse. `RecordingPage` hands its
 * visibility state out through a shared slot, so a test can hide and show the overlay from outside
 * the view. Expected colours are computed apart from the overlay, with `easeInOut` giving the
 * curve and the untouched pattern giving the background. The clock is made before the view is
 * hosted, and time moves only through its `advance`.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Components/Overlays/OverlayTesting.hpp"
#include "ui/Components/Overlays/RecordingOverlay.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// The overlay while `shown` holds, over the pattern.
struct RecordingPage : View<RecordingPage> {
    State<bool> shown{true};
    // Shared with the test and empty until `body` first runs, so the test may dereference it only
    // after a render.
    std::shared_ptr<std::optional<State<bool>>> handle;
    explicit RecordingPage(std::shared_ptr<std::optional<State<bool>>> h) : handle(std::move(h)) {}
    AnyView body() const override {
        *handle = shown;
        return overPattern(If(*shown, RecordingOverlay()), {390, 844});
    }
};

// The standard ease-in-out curve at `t` in [0, 1].
double easeInOut(double t) {
    // Cubic Bézier (0.42, 0, 0.58, 1): solve x(s) = t, give y(s).
    double lo = 0, hi = 1, s = t;
    // Bisection works because x(s) rises steadily from 0 to 1. Sixty halvings narrow the bracket
    // to the limit of a double. By symmetry t = 0.5 gives s = 0.5 and a result of 0.5.
    for (int i = 0; i < 60; ++i) {
        s = (lo + hi) / 2;
        const double x = 3 * (1 - s) * (1 - s) * s * 0.42 + 3 * (1 - s) * s * s * 0.58 + s * s * s;
        (x < t ? lo : hi) = s;
    }
    return 3 * (1 - s) * s * s + s * s * s;
}

}  // namespace

TEST(RecordingOverlay, FramesTheWholeSpaceSafeAreasIncludedWithTheHoleTenPointsIn) {
    ManualClock clock;  // on screen: the pulse is under way to full strength
    // The first window loses 47 points at the top and 34 at the bottom, leaving 844 - 81 = 763.
    // The frame grows back to the full 844, and ten points off each side leave a 370x824 hole.
    expectDumps(RecordingOverlay(), {
        "RecordingOverlay (0,47 390x763)\n"
        "  CompositingGroup (0,47 390x763)\n"
        "    IgnoresSafeArea (0,0 390x844)\n"
        "      ZStack (0,0 390x844)\n"
        "        Opacity 1 (0,0 390x844)\n"
        "          RoundedRectangle (0,0 390x844)\n"
        "        BlendMode (0,0 390x844)\n"
        "          Padding 10 (0,0 390x844)\n"
        "            RoundedRectangle (10,10 370x824)\n",
        "RecordingOverlay (0,0 320x240)\n"
        "  CompositingGroup (0,0 320x240)\n"
        "    IgnoresSafeArea (0,0 320x240)\n"
        "      ZStack (0,0 320x240)\n"
        "        Opacity 1 (0,0 320x240)\n"
        "          RoundedRectangle (0,0 320x240)\n"
        "        BlendMode (0,0 320x240)\n"
        "          Padding 10 (0,0 320x240)\n"
        "            RoundedRectangle (10,10 300x220)\n",
    });
}

// From 0.25 up to 1 in 2.25 s and back, ease-in-out, for as long as it is shown; the middle shows
// what lies beneath unchanged; shown again, it starts again from 0.25.
TEST(RecordingOverlay, PulsesItsFrameFromAQuarterAndLeavesTheMiddleUntouched) {
    ManualClock clock;
    auto handle = std::make_shared<std::optional<State<bool>>>();
    TreeHost host(applyTheme(RecordingPage(handle), overlayTheme()), {390, 844}, 1, {47, 0, 34, 0});
    const Bitmap under = pattern(390, 844);
    auto expectOpacity = [&](double opacity) {
        const Bitmap frame = host.render();
        const Pixel band = Ink{}.under(kError, opacity).over(under.pixel(5, 400));
        EXPECT_TRUE(near(frame.pixel(5, 400), band)) << describe(frame.pixel(5, 400)) << " for " << opacity;
        EXPECT_TRUE(near(frame.pixel(200, 4), Ink{}.under(kError, opacity).over(under.pixel(200, 4))));
        // The hole covers x from 10 up to 380 and y from 10 up to 834, so 10, 379 and 833 are its
        // outermost pixels. These must match exactly, whereas the band is compared with `near`.
        for (auto [x, y] : {std::pair{10, 400}, {379, 400}, {200, 10}, {200, 833}, {195, 422}, {30, 30}}) {
            EXPECT_EQ(frame.pixel(x, y), under.pixel(x, y)) << x << "," << y;
        }
    };
    // Time from the start of a pulse → its opacity.
    auto pulse = [](double t) {
        // A full cycle is 4.5 s, half up and half down. For example t = 5.625 wraps to 1.125, a
        // rise of 0.5, which gives 0.25 + 0.75 * 0.5 = 0.625.
        const double cycle = std::fmod(t, 4.5);
        const double rise = cycle <= 2.25 ? cycle / 2.25 : (4.5 - cycle) / 2.25;
        return 0.25 + 0.75 * easeInOut(rise);
    };
    expectOpacity(0.25);
    for (double t : {0.5, 1.125, 2.25, 3.0, 4.5, 5.625, 9.0 + 2.25}) {
        // The listed times are absolute, so the clock moves only by what is left to reach each
        // one.
        clock.advance(t - clock.elapsed());
        SCOPED_TRACE(t);
        expectOpacity(pulse(t));
    }

    (*handle)->set(false);
    // Drawn once while hidden, so the overlay leaves the tree before it is shown again.
    host.render();
    clock.advance(1);
    (*handle)->set(true);
    expectOpacity(0.25);
    // Tells a restart from a pulse that kept running: the clock now reads 13.375 s, which would
    // wrap to 4.375 and be almost back at 0.25, while a fresh pulse stands at 0.625.
    clock.advance(1.125);
    expectOpacity(pulse(1.125));
}
