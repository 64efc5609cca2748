/*
 * Checks corner rounding in two ways: by the geometry of the path built for a fixed rectangle, and
 * by what a view tree draws when a coloured view is clipped with it. The first test probes points
 * near corners and sides for a table of radii and corner sets. The second renders to a bitmap,
 * then changes the radius held in a view's state inside an animation and compares the recorded
 * clip with the path for the final radius.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Theme/ThemeTesting.hpp"
#include "ui/Styles/RoundedCorner.hpp"

using namespace platform;
using namespace ovrix;

namespace {
constexpr RectCorner kTop = RectCorner::topLeft | RectCorner::topRight;
constexpr RectCorner kNone = static_cast<RectCorner>(0);
const double inf = std::numeric_limits<double>::infinity();
}  // namespace

// On a 100 × 40 rectangle: which corners are cut away, for chosen corners and odd radii.
TEST(RoundedCorner, RoundsTheChosenCornersWithARadiusTheRectangleAllows) {
    const Rect rect{0, 0, 100, 40};
    struct Case {
        double radius;
        RectCorner corners;
        bool topLeftCut, topRightCut, bottomLeftCut, bottomRightCut;
    };
    // The probes 2 units in from both sides work for each radius that rounds. With radius 10 the
    // arc centre is (10, 10) and (2, 2) lies about 11.3 away, so it is cut; with the capsule's
    // radius 20 it lies about 25.5 from (20, 20), cut again. Zero, negative and NaN radii leave
    // square corners.
    for (const auto& c : std::vector<Case>{
             {10, kTop, true, true, false, false},
             {10, RectCorner::bottomRight, false, false, false, true},
             {25, kNone, false, false, false, false},
             {0, RectCorner::allCorners, false, false, false, false},
             {-5, RectCorner::allCorners, false, false, false, false},
             {NAN, RectCorner::allCorners, false, false, false, false},
             // Larger than half the shorter side: a capsule, round ends and no more.
             {1000, RectCorner::allCorners, true, true, true, true},
             {inf, RectCorner::allCorners, true, true, true, true},
             {1000, kTop, true, true, false, false},
         }) {
        SCOPED_TRACE(::testing::Message() << "radius " << c.radius << " corners " << unsigned(c.corners));
        Path p = RoundedCorner(c.radius, c.corners).path(rect);
        ASSERT_TRUE(p.isFinite());
        // Rounding may remove corners only; the outline still has to touch all four sides.
        EXPECT_EQ(p.boundingRect(), rect);
        EXPECT_EQ(!p.contains({2, 2}), c.topLeftCut);
        EXPECT_EQ(!p.contains({98, 2}), c.topRightCut);
        EXPECT_EQ(!p.contains({2, 38}), c.bottomLeftCut);
        EXPECT_EQ(!p.contains({98, 38}), c.bottomRightCut);
        EXPECT_TRUE(p.contains({1, 20}));  // a radius never reaches past half the side
        EXPECT_TRUE(p.contains({50, 1}));
    }
    // Four corners within half the shorter side: the ordinary rounded rectangle. By default: a capsule.
    EXPECT_EQ(RoundedCorner(15, RectCorner::allCorners).path(rect), Path::roundedRect(rect, 15));
    EXPECT_EQ(RoundedCorner(0, RectCorner::allCorners).path(rect), Path::roundedRect(rect, 0));
    EXPECT_EQ(RoundedCorner().path(rect), Path::roundedRect(rect, 20));
}

TEST(RoundedCorner, ClipsAViewAndSwitchesToANewRadiusAtOnceInsideAnAnimation) {
    ManualClock clock;
    struct Sheet : View<Sheet> {
        State<double> radius{20};
        std::shared_ptr<State<double>> handle;
        explicit Sheet(std::shared_ptr<State<double>> h) : handle(std::move(h)) {}
        AnyView body() const override {
            *handle = radius;
            return ovrix::cornerRadius(ColorView(Color{1, 0, 0, 1}).frame(100, 40), *radius, kTop);
        }
    };
    // A placeholder until the first render, when the body overwrites it with the view's own state.
    // Setting the radius through it works only after that.
    auto handle = std::make_shared<State<double>>(0.0);
    TreeHost host(Sheet(handle), {100, 40});
    Bitmap b = host.render();
    EXPECT_EQ(b.pixel(1, 1).alpha, 0);
    EXPECT_EQ(b.pixel(98, 1).alpha, 0);
    EXPECT_EQ(b.pixel(1, 38), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(b.pixel(50, 20), (Pixel{255, 0, 0, 255}));

    withAnimation(Animation::linear(1), [&] { handle->set(8); });
    clock.advance(0.5);
    // Halfway from 20 to 8 an interpolated radius would be 14; the clip must have 8 already.
    auto clips = ovrix::testing::itemsOf(host.record(), DisplayItem::Kind::pushClip);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0]->path, RoundedCorner(8, kTop).path({0, 0, 100, 40}));
}
