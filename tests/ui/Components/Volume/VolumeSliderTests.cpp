/*
 * Scripted touches drive a slider in a tree host, and the tests check that the drawn thumb, its
 * label and the simulated system volume agree. A drag changes the player's volume, the system
 * applies it a little later on a manual clock, and its report comes back the same way. Tests that
 * expect the system to have caught up therefore call settle() first. The last tests leave the host
 * out and check the geometry and the rounding as plain calculations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/combine/AnyCancellable.hpp"
#include "tests/ui/Components/Volume/VolumeTesting.hpp"
#include "ui/Components/Volume/VolumeSlider.hpp"
#include "ui/Components/Volume/VolumeSliderGeometry.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

constexpr double kThumb = 52;  // 0.65 of the slider's 80 points
constexpr double kRowY = 40;   // through the thumb's centre

// A slider filling a host `width` points wide, over the world's audio player, inside a container that
// animates every change, as the alert card that shows it does.
struct SliderScreen {
    // Declared before the host because members are built in this order and the slider takes
    // world.player; on destruction the host goes first, while the player still exists.
    VolumeWorld world;
    TreeHost host;
    SliderScreen(float systemVolume, double width)
        : world(systemVolume),
          host(VolumeSlider(world.player).animation(Animation::easeInOut(0.3)), {width, VolumeSlider::kHeight}) {
        // The slider needs a layout before a touch can land on it. Each later settle() moves the
        // manual clock by 0.08 s in all, less than the container's 0.3 s animation, so a thumb
        // that eased to its place would be caught off its expected offset.
        host.update();
        world.settle();
    }
    // The thumb's left edge: its drawn centre less half of 52. With no label found, the centre is
    // -1 and the result -27, which matches no expected offset.
    double thumbOffset() { return thumbCentre(host).x - kThumb / 2; }
};

}  // namespace

// The steps form one continuous story, each starting from what the last one left. Drags are
// relative to where the thumb was taken: at offset 77 its centre is at 103, so a touch at 108
// holds it 5 points off centre, and moving to 185 adds 77, giving 154 of 308, or 50%.
TEST(VolumeSlider, DragsMoveTheThumbUnderTheFingerAndTheSystemVolumeWithIt) {
    enum class Act { down, move, up, resize };
    struct Step {
        const char* what;
        Act act;
        double x;  // where the finger is, or the new width
        // The thumb's left edge expected after the step; divided by the travel, it also gives the
        // expected system volume.
        double offset;
        const char* label;
    };
    // 360 points wide: 308 points of travel; the system starts at 25 %, the thumb at 77.
    const Step steps[] = {
        {"a touch on the track beside the thumb", Act::down, 250, 77, "25%"},
        {"moves nothing", Act::move, 300, 77, "25%"},
        {"", Act::up, 300, 77, "25%"},
        {"the thumb taken off its centre", Act::down, 108, 77, "25%"},
        {"right by 77 points", Act::move, 185, 154, "50%"},
        {"past the end", Act::move, 600, 308, "100%"},
        {"back to within 0.1 point of the start", Act::move, 108.05, 77.05, "25%"},
        {"past the start", Act::move, -300, 0, "0%"},
        {"right by 154 points from the start", Act::move, 262, 231, "75%"},
        {"let go", Act::up, 262, 231, "75%"},
        {"narrower: 208 points of travel", Act::resize, 260, 156, "75%"},
        {"taken at its centre", Act::down, 182, 156, "75%"},
        {"left by 52 points", Act::move, 130, 104, "50%"},
        {"past the end", Act::move, 400, 208, "100%"},
        {"let go", Act::up, 400, 208, "100%"},
        {"wider again", Act::resize, 360, 308, "100%"},
    };
    SliderScreen screen(0.25f, 360);
    double width = 360;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        switch (step.act) {
            case Act::down: screen.host.touchDown({step.x, kRowY}); break;
            case Act::move: screen.host.touchMove({step.x, kRowY}); break;
            case Act::up: screen.host.touchUp({step.x, kRowY}); break;
            case Act::resize:
                // Kept for the check below, since the travel changes with the width: at 260 points
                // it is 208, and 75% of that puts the thumb at 156.
                width = step.x;
                screen.host.setSize({width, VolumeSlider::kHeight});
                break;
        }
        screen.world.settle();
        // The tolerance covers the volume's trip through a float, which shifts an offset such as
        // 77.05 slightly.
        EXPECT_NEAR(screen.thumbOffset(), step.offset, 1e-4);
        EXPECT_EQ(labelText(screen.host), step.label);
        EXPECT_EQ(av::SystemVolume::shared().volume(), static_cast<float>(step.offset / (width - kThumb)));
    }
}

// Two drag changes within the 0.01 s the system takes: neither report is sent back, and the system
// ends at the finger's last value. Nor does a change from the device's buttons go back.
TEST(VolumeSlider, AVolumeFromTheSystemIsNeverSentBack) {
    SliderScreen screen(0.25f, 360);
    std::vector<float> published;
    AnyCancellable subscription = screen.world.player->pub_volume().sink([&](float v) { published.push_back(v); });
    // Drops anything delivered on subscribing, so that only the values caused by the drag are
    // compared.
    published.clear();

    screen.host.touchDown({103, kRowY});
    screen.host.touchMove({133, kRowY});  // the thumb at 107
    // Shorter than the 0.01 s the system takes, so the first volume is still on its way when the
    // finger moves again.
    screen.world.clock.advance(0.004);
    screen.host.touchMove({163, kRowY});  // 137
    screen.host.touchUp({163, kRowY});
    screen.world.settle();
    // Taken once the drag has settled; a report sent back as a new request would raise the count
    // during the next second or after the button press.
    const int applied = screen.world.backend->applied;
    screen.world.clock.advance(1);
    screen.world.settle();

    const float last = static_cast<float>(137.0 / 308);
    // Just the finger's two values, in order. A late report of 107 / 308 overwriting the newer
    // value would add entries here.
    EXPECT_EQ(published, (std::vector<float>{static_cast<float>(107.0 / 308), last}));
    EXPECT_EQ(screen.world.backend->applied, applied);
    EXPECT_EQ(av::SystemVolume::shared().volume(), last);
    EXPECT_EQ(labelText(screen.host), "44%");

    screen.world.backend->pressVolumeUp();  // 0.5
    screen.world.settle();
    EXPECT_EQ(labelText(screen.host), "50%");
    EXPECT_NEAR(screen.thumbOffset(), 154, 1e-9);
    EXPECT_EQ(screen.world.backend->applied, applied);
}

// The refusing backend still counts the request but keeps 25%. The drag from 103 to 180 adds 77
// points, so the thumb goes from 77 to 154 and back.
TEST(VolumeSlider, AVolumeTheSystemDidNotTakeBringsTheThumbBackToTheRealOne) {
    SliderScreen screen(0.25f, 360);
    screen.world.backend->refusing = true;
    screen.host.touchDown({103, kRowY});
    screen.host.touchMove({180, kRowY});
    // Checked before settle(): the label follows the finger at once, without waiting for the
    // system's answer.
    EXPECT_EQ(labelText(screen.host), "50%");
    screen.world.settle();
    EXPECT_EQ(labelText(screen.host), "25%");
    EXPECT_NEAR(screen.thumbOffset(), 77, 1e-9);
    screen.host.touchUp({180, kRowY});

    // The same drag again, to the same 50%: the refused value must not be remembered as already
    // sent, or this request would be skipped.
    screen.world.backend->refusing = false;
    screen.host.touchDown({103, kRowY});
    screen.host.touchMove({180, kRowY});
    screen.host.touchUp({180, kRowY});
    screen.world.settle();
    EXPECT_EQ(labelText(screen.host), "50%");
    EXPECT_EQ(av::SystemVolume::shared().volume(), 0.5f);
}

// The travel is 0 at 52 points and -12 at 40, so no value can be worked out from an offset; a drag
// must send nothing rather than divide by it.
TEST(VolumeSlider, ASliderNoWiderThanItsThumbLeavesTheValueAsItIs) {
    for (double width : {52.0, 40.0}) {
        SCOPED_TRACE(width);
        SliderScreen screen(0.25f, width);
        screen.host.touchDown({width / 2, kRowY});
        screen.host.touchMove({width / 2 + 100, kRowY});
        screen.host.touchMove({width / 2 - 100, kRowY});
        screen.host.touchUp({width / 2 - 100, kRowY});
        screen.world.settle();
        EXPECT_EQ(labelText(screen.host), "25%");
        EXPECT_EQ(screen.thumbOffset(), 0);
        EXPECT_EQ(screen.world.backend->applied, 0);
        EXPECT_EQ(av::SystemVolume::shared().volume(), 0.25f);
    }
}

// Whatever the size and the value, the measures stay finite and inside the thumb's travel.
TEST(VolumeSlider, GeometryIsFiniteAndClampedForAnySizeAndValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (Size size : {Size{360, 80}, Size{52, 80}, Size{40, 80}, Size{0, 0}, Size{nan, 80}, Size{inf, 80}}) {
        const VolumeSliderGeometry geometry(size, {0, 1});
        // The travel is negative for widths under 52, so the end is held at 0. The order of
        // arguments matters too: if the offset is NaN, 0.0 < NaN is false and std::max returns
        // 0.0.
        const double travelEnd = std::max(0.0, geometry.maximumOffset);
        for (double value : {0.0, 0.5, 1.0, -1.0, 2.0, nan, inf, -inf}) {
            SCOPED_TRACE(::testing::Message() << size.width << " wide, value " << value);
            const double offset = geometry.thumbOffset(value);
            EXPECT_TRUE(std::isfinite(offset));
            EXPECT_GE(offset, 0);
            EXPECT_LE(offset, travelEnd);
            EXPECT_TRUE(std::isfinite(geometry.fillWidth(offset)));
            EXPECT_GE(geometry.fillWidth(offset), 0);
            const auto dragged = geometry.draggedValue(value, value);
            if (dragged) {
                EXPECT_TRUE(std::isfinite(*dragged));
                EXPECT_GE(*dragged, 0);
                EXPECT_LE(*dragged, 1);
            }
            // A drag gives a value only where there is a finite, positive travel and a finite
            // input. Out-of-range inputs such as -1 and 2 still give one, clamped to 0 to 1.
            EXPECT_EQ(dragged.has_value(), size.width == 360 && std::isfinite(value));
        }
    }
    // The fill is 0 at the start exactly, otherwise it reaches 15 points in under the thumb.
    const VolumeSliderGeometry geometry({360, 80}, {0, 1});
    EXPECT_EQ(geometry.fillWidth(geometry.thumbOffset(0)), 0);
    // Just off the start the fill jumps from 0 to slightly over 15 points, so the zero case has to
    // be told apart exactly.
    EXPECT_EQ(geometry.fillWidth(geometry.thumbOffset(1e-9)), 1e-9 * 308 + 15);
    EXPECT_EQ(geometry.fillWidth(geometry.thumbOffset(1)), 308 + 15);
    // 0.75 * 308, the offset the thumb itself has at 75%.
    EXPECT_EQ(geometry.tickOffset(), 231);
}

TEST(VolumeSlider, PercentageRoundsHalvesAwayFromZero) {
    struct Case {
        double value;
        std::int64_t shown;
    };
    // The halves are exact in binary, so they test the rounding rule itself: 0.125 is 12.5%, which
    // gives 13, where rounding to even would give 12. NaN has to be caught before the conversion,
    // as turning it into an integer is undefined.
    for (const Case& c : {Case{0, 0}, Case{1, 100}, Case{0.75, 75}, Case{0.125, 13}, Case{0.625, 63},
                          Case{0.375, 38}, Case{0.875, 88}, Case{0.0625, 6},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        EXPECT_EQ(VolumeSlider::percentage(c.value), c.shown) << c.value;
    }
}
