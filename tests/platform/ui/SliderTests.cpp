#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/TreeHost.hpp"

using namespace platform;

namespace {
// A slider 300 points wide over a state, the value and editing calls reported out.
struct Volume : View<Volume> {
    State<double> value;
    ClosedRange<double> bounds;
    std::optional<double> step;
    std::shared_ptr<double> shown;
    std::shared_ptr<std::vector<bool>> editing;
    Volume(double initial, ClosedRange<double> b, std::optional<double> s, std::shared_ptr<double> out,
           std::shared_ptr<std::vector<bool>> calls)
        : value(initial), bounds(b), step(s), shown(std::move(out)), editing(std::move(calls)) {}
    AnyView body() const override {
        *shown = *value;
        return Slider(value.binding(), bounds, step, [calls = editing](bool e) { calls->push_back(e); }).frame(300, 40);
    }
};

struct Fixture {
    ManualClock clock;
    std::shared_ptr<double> value = std::make_shared<double>();
    std::shared_ptr<std::vector<bool>> editing = std::make_shared<std::vector<bool>>();
    TreeHost host;
    Fixture(double initial, ClosedRange<double> bounds = {0, 1}, std::optional<double> step = std::nullopt)
        : host(Volume(initial, bounds, step, value, editing), {300, 40}, 2) {
        host.update();
    }
    // The thumb's centre: 14 points in from the ends, 272 points of travel.
    static Point thumbAt(double fraction) { return {14 + 272 * fraction, 20}; }
};
}  // namespace

TEST(Slider, DraggingTheThumbMovesTheValueWithinTheBounds) {
    Fixture f(0.25);
    f.host.touchDown(Fixture::thumbAt(0.25) + Point{5, 3});  // taken off-centre: the thumb does not jump
    EXPECT_EQ(*f.value, 0.25);
    f.host.touchMove(Fixture::thumbAt(0.5) + Point{5, 3});
    EXPECT_DOUBLE_EQ(*f.value, 0.5);
    f.host.touchMove({400, 30});  // past the end
    EXPECT_EQ(*f.value, 1);
    f.host.touchMove({-50, 30});
    EXPECT_EQ(*f.value, 0);
    f.host.touchUp({-50, 30});
    EXPECT_EQ(*f.editing, (std::vector<bool>{true, false}));
    // A touch on the track beside the thumb does nothing.
    f.host.touchDown(Fixture::thumbAt(0.7));
    f.host.touchMove(Fixture::thumbAt(0.9));
    f.host.touchUp(Fixture::thumbAt(0.9));
    EXPECT_EQ(*f.value, 0);
    EXPECT_EQ(f.editing->size(), 2u);
}

TEST(Slider, StepsAndRangesAndACancelledDrag) {
    Fixture f(12, {10, 20}, 2.5);
    Point start = Fixture::thumbAt(0.2);
    EXPECT_EQ(*f.value, 12);  // shown where it is, stepped only when dragged
    f.host.touchDown(start);  // a touch alone changes nothing
    EXPECT_EQ(*f.value, 12);
    f.host.touchMove(start + Point{272 * 0.13, 0});  // 13.3 → 12.5
    EXPECT_EQ(*f.value, 12.5);
    f.host.touchMove(start + Point{272 * 0.4, 0});  // 16 → 15
    EXPECT_EQ(*f.value, 15);
    f.host.touchMove(start);  // back where it began: the value it began with
    EXPECT_EQ(*f.value, 12);
    f.host.touchMove(start + Point{272 * 0.4, 0});
    f.host.touchCancel();
    EXPECT_EQ(*f.value, 15);
    EXPECT_EQ(*f.editing, (std::vector<bool>{true, false}));
}

TEST(Slider, FillsTheTrackUpToTheThumb) {
    Fixture f(0.5);
    Bitmap image = f.host.render();
    auto at = [&](double x) { return image.pixel(int(x * 2), 20 * 2); };
    Pixel fill = at(60), track = at(240), thumb = at(150);
    EXPECT_EQ(fill.blue, 240);  // the tint
    EXPECT_LT(fill.red, 10);
    EXPECT_LT(track.alpha, 80);  // the light track
    EXPECT_GT(track.alpha, 30);
    EXPECT_EQ(thumb.red, 255);  // the white thumb over both
    EXPECT_EQ(thumb.blue, 255);
}
