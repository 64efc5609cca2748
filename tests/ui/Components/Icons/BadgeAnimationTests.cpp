#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "IconTesting.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "ui/Components/Icons/AnimatedErrorView.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedCheckmarkView.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedProgressCheckmarkView.hpp"
#include "ui/Components/Icons/Checkmark/Checkmark.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// The badge's scale, the tick's trim end (checkmarks), the bars' angles (error) and the rim's
// fraction (progress checkmark) as shown at a time after the badge came on screen.
struct Shown {
    double scale = NAN;
    double trimEnd = NAN;
    double firstBar = NAN;
    double secondBar = NAN;
    double rim = NAN;
};

Shown shownAt(const AnyView& badge, double seconds) {
    ManualClock clock;
    TreeHost host(badge, {200, 200});
    host.update();
    clock.advance(seconds);
    Shown out;
    auto t = transforms(host);
    out.scale = shownScale(host, *t.at(0));
    if (t.size() == 3) {
        out.firstBar = shownDegrees(host, *t[1]);
        out.secondBar = shownDegrees(host, *t[2]);
    }
    // Stroked in white: four colour components, then the trim's from and to.
    if (Node* tick = host.findName("TrimmedShape")) out.trimEnd = shown(host, *tick).at(5);
    if (Node* rim = host.findName("PieShape")) out.rim = shown(host, *rim).at(0);
    return out;
}

void expectNear(double actual, double expected, const std::string& what) {
    if (std::isnan(expected)) return;
    EXPECT_NEAR(actual, expected, 1e-6) << what;
}

}  // namespace

TEST(Badges, PopDrawAndTurnOnTheirTimelines) {
    const auto x = springRemaining;
    const double d = 0.15;
    // The two scale changes add up: 1 → 1.3 (delay d), then 1.3 → 1 on the spring (delay 2d).
    auto checkScale = [&](double t) { return t < 2 * d ? 1 + 0.3 * std::clamp((t - d) / d, 0.0, 1.0) : 1 + 0.3 * x(t - 2 * d); };
    auto errorScale = [&](double t) { return 1 - 0.3 * x(t - d) + 0.3 * x(t - 2 * d); };
    auto bar = [&](double t) { return 45 - 45 * x(t - d); };
    struct Case {
        const char* badge;
        std::function<AnyView()> make;
        double at;
        Shown expected;
    };
    const Case cases[] = {
        // The success badge: disc and ring only until d, then the tick draws as the badge grows.
        {"checkmark", [] { return AnimatedCheckmarkView(); }, 0.10, {.scale = 1, .trimEnd = 0}},
        {"checkmark", [] { return AnimatedCheckmarkView(); }, 0.225, {.scale = 1.15, .trimEnd = 0.5}},
        {"checkmark", [] { return AnimatedCheckmarkView(); }, 0.30, {.scale = 1.3, .trimEnd = 1}},
        {"checkmark", [] { return AnimatedCheckmarkView(); }, 0.40, {.scale = checkScale(0.40), .trimEnd = 1}},
        {"checkmark", [] { return AnimatedCheckmarkView(); }, 0.505, {.scale = checkScale(0.505), .trimEnd = 1}},
        {"checkmark", [] { return AnimatedCheckmarkView(); }, 3.0, {.scale = 1, .trimEnd = 1}},
        {"checkmark, no step", [] { return AnimatedCheckmarkView(0); }, 0.05, {.scale = 1 + 0.3 * x(0.05), .trimEnd = 1}},
        // The failure badge: a dash until d, then the spring turns the bars and pops the badge.
        {"error", [] { return AnimatedErrorView(); }, 0.10, {.scale = 1, .firstBar = 0, .secondBar = 0}},
        {"error", [] { return AnimatedErrorView(); }, 0.25, {.scale = errorScale(0.25), .firstBar = bar(0.25), .secondBar = -bar(0.25)}},
        {"error", [] { return AnimatedErrorView(); }, 0.32, {.scale = errorScale(0.32), .firstBar = bar(0.32), .secondBar = -bar(0.32)}},
        {"error", [] { return AnimatedErrorView(); }, 0.36, {.scale = errorScale(0.36), .firstBar = bar(0.36), .secondBar = -bar(0.36)}},
        {"error", [] { return AnimatedErrorView(); }, 0.53, {.scale = errorScale(0.53), .firstBar = bar(0.53)}},
        {"error", [] { return AnimatedErrorView(); }, 3.0, {.scale = 1, .firstBar = 45, .secondBar = -45}},
        // No step: the two scale springs cancel, only the bars move.
        {"error, no step", [] { return AnimatedErrorView(0); }, 0.05, {.scale = 1, .firstBar = 45 - 45 * x(0.05)}},
        {"error, no step", [] { return AnimatedErrorView(0); }, 0.2, {.scale = 1, .firstBar = 45 - 45 * x(0.2)}},
        // The progress badge: the success badge's pop plus a rim filling linearly over 3 s.
        {"progress", [] { return AnimatedProgressCheckmarkView(); }, 0.225, {.scale = 1.15, .trimEnd = 0.5, .rim = 0.075}},
        {"progress", [] { return AnimatedProgressCheckmarkView(); }, 1.5, {.scale = checkScale(1.5), .trimEnd = 1, .rim = 0.5}},
        {"progress", [] { return AnimatedProgressCheckmarkView(); }, 3.5, {.scale = 1, .trimEnd = 1, .rim = 1}},
        {"progress from 0.4", [] { return AnimatedProgressCheckmarkView(0.15, 0.4, 3); }, 1.5, {.rim = 0.7}},
        {"progress in 0 s", [] { return AnimatedProgressCheckmarkView(0.15, 0, 0); }, 0.01, {.rim = 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.badge << " at " << c.at << " s");
        const Shown s = shownAt(c.make(), c.at);
        expectNear(s.scale, c.expected.scale, "scale");
        expectNear(s.trimEnd, c.expected.trimEnd, "trim end");
        expectNear(s.firstBar, c.expected.firstBar, "first bar");
        expectNear(s.secondBar, c.expected.secondBar, "second bar");
        expectNear(s.rim, c.expected.rim, "rim");
    }
    // The figures of the default step: the error badge peaks near 1.40 and dips near 0.83,
    // its bars overshoot to about 65°; the checkmark dips to about 0.87.
    EXPECT_NEAR(errorScale(0.32), 1.40, 0.01);
    EXPECT_NEAR(errorScale(0.53), 0.83, 0.01);
    EXPECT_NEAR(bar(0.36), 65, 1);
    EXPECT_NEAR(checkScale(0.505), 0.87, 0.01);
}

TEST(Badges, DrawTheTickByTrimmingItsStroke) {
    ManualClock clock;
    TreeHost host(AnimatedCheckmarkView(), {200, 200});
    host.update();
    auto strokeLength = [&] {
        double length = 0;
        for (const auto& item : host.record().items()) {
            // The tick has round caps; the ring (a butt-capped border) is left out.
            if (item.kind == DisplayItem::Kind::stroke && item.stroke.lineCap == LineCap::round) length += item.path.length();
        }
        return length;
    };
    const double full = Checkmark().path({0, 0, 40, 30}).length();
    EXPECT_EQ(strokeLength(), 0);
    clock.advance(0.225);
    EXPECT_NEAR(strokeLength(), full / 2, 1e-6);
    clock.advance(1);
    EXPECT_NEAR(strokeLength(), full, 1e-6);
}
