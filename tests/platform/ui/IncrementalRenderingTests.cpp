/*
 * Checks that redrawing only what changed gives the same pixels as drawing everything, and that
 * the damaged area stays small. Most tests change a `Screen` value, build a view tree from it,
 * give that to a host as the new root, and render; `fullFrame` then draws the same tree into an
 * empty canvas as the reference for `difference`. Other tests compare two hand-made display lists
 * directly through `damageBetween`. A host carries its last frame from one render to the next, so
 * the steps inside a test depend on their order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/DisplayListDiff.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"
#include "platform/ui/WindowHost.hpp"

using namespace platform;

namespace {

// The defaults describe the starting picture. A test alters one field and builds the whole tree
// again with `screen`, leaving it to the host to find out what differs.
struct Screen {
    std::string title = "Hold still";
    double squareX = 0;
    bool banner = false;
    Color accent{0.2, 0.4, 1, 1};
    int picture = 0;
    double angle = 0;
    double markerX = -70;  // a small square over the shadowed card, outside its shadow
    std::string badge = "3";
};

Bitmap picture(int which) {
    std::vector<std::uint8_t> px(64 * 48 * 4);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &px[(y * 64 + x) * 4];
            // The two pictures differ in every pixel: the third byte is 0 in one and 200 in the
            // other. All values fit a byte, with x * 4 reaching 252 and y * 5 reaching 235.
            p[0] = static_cast<std::uint8_t>(which ? 255 - x * 4 : x * 4);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>(which * 200);
            p[3] = 255;
        }
    }
    return Bitmap::fromPremultipliedARGB(std::move(px), 64, 48);
}

AnyView screen(const Screen& s) {
    // Built on the first call and reused, so screens with the same index draw from the same bitmap
    // object. The index must be 0 or 1.
    static const Bitmap pictures[2] = {picture(0), picture(1)};
    // The banner sits near the top of the stack, so showing it moves the views below. The badge
    // lies inside a mask and an opacity, so a change of its text has to be found within nested
    // groups.
    return ZStack({
        ColorView(Color::white()),
        VStack(HorizontalAlignment::center, 28, {
            Text::verbatim(s.title).font(Font::title()),
            If(s.banner, Text::verbatim("Step closer").padding(8).background(RoundedRectangle(8).fill(Color{1, 0.8, 0, 1}))),
            Image(pictures[s.picture]).resizable().frame(120, 80),
            RoundedRectangle(12)
                .fill(s.accent)
                .frame(100, 40)
                .shadow(Color::black().opacity(0.5), 8, 0, 4)
                .overlay(Rectangle().fill(Color{1, 0, 0, 1}).frame(8, 8).offset(s.markerX, 0)),
            Rectangle()
                .fill(LinearGradient{Gradient({Color{1, 0, 0, 1}, Color{0, 0, 1, 1}})})
                .frame(40, 40)
                .rotationEffect(Angle::degrees(s.angle)),
            Rectangle().fill(Color{0, 0, 1, 1}).frame(30, 30).offset(s.squareX, 0),
            ZStack({Rectangle().fill(Color{0, 0.6, 0, 1}), Text::verbatim(s.badge).foregroundColor(Color::white())})
                .frame(44, 44)
                .mask(Circle())
                .opacity(0.8),
        }),
    });
}

// A new canvas holds nothing of earlier frames, so whatever a partial frame failed to redraw shows
// up as a difference.
Bitmap fullFrame(TreeHost& host, Size size, double scale) {
    Canvas canvas = Canvas::ofSize(size, scale);
    host.renderInto(canvas);
    return canvas.makeBitmap();
}

// The largest difference of any channel, and how many bytes differ.
std::pair<int, std::size_t> difference(const Bitmap& a, const Bitmap& b) {
    int largest = 0;
    std::size_t count = 0;
    // The byte count comes from `a` alone, so `b` must have the same height and row length.
    // Compare the sizes first where they could differ.
    std::size_t n = static_cast<std::size_t>(a.pixelHeight()) * a.bytesPerRow();
    for (std::size_t i = 0; i < n; ++i) {
        int d = std::abs(int(a.data()[i]) - int(b.data()[i]));
        largest = std::max(largest, d);
        count += d != 0;
    }
    return {largest, count};
}

}  // namespace

TEST(IncrementalRendering, EveryFrameDrawnInPartMatchesTheFullFrame) {
    const Size size{160, 420};
    const double scale = 3;
    // The frame in pixels: 160 by 420 points at scale 3, or 604800. A change marked partial must
    // stay below a quarter of that, 151200.
    const long long all = 480LL * 1260;
    struct Case {
        const char* change;
        void (*apply)(Screen&);
        // False sets no limit on the damage; the pixels are compared all the same.
        bool partial;  // expected to redraw less than a quarter of the frame
    };
    // The changes add up in one state, so order counts: the banner must be shown before it can be
    // removed. The marker is 8 wide and the card's edge lies 50 from its centre. At -70 the marker
    // ends at -66, 16 points from the card; at -58 it ends at -54, only 4 points away and within
    // the blur of 8.
    const Case cases[] = {
        {"first frame", [](Screen&) {}, false},
        {"text", [](Screen& s) { s.title = "Hold on"; }, true},
        {"offset", [](Screen& s) { s.squareX = 25; }, true},
        {"fill inside a shadow", [](Screen& s) { s.accent = Color{1, 0.3, 0.2, 1}; }, true},
        {"marker into the shadow", [](Screen& s) { s.markerX = -58; }, true},
        {"picture", [](Screen& s) { s.picture = 1; }, true},
        {"rotation", [](Screen& s) { s.angle = 30; }, true},
        {"text inside a mask and a layer", [](Screen& s) { s.badge = "2"; }, true},
        {"insertion moves what follows", [](Screen& s) { s.banner = true; }, false},
        {"removal", [](Screen& s) { s.banner = false; }, false},
        {"nothing", [](Screen&) {}, true},
    };
    Screen state;
    TreeHost host(screen(state), size, scale);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply(state);
        host.setRootView(screen(state));
        Bitmap incremental = host.render();
        // Read before the reference is drawn, so that it describes the partial frame and not a
        // later drawing by the same host.
        long long damaged = host.lastDamage().area();
        Bitmap full = fullFrame(host, size, scale);
        ASSERT_EQ(incremental.pixelWidth(), full.pixelWidth());
        auto [largest, count] = difference(incremental, full);
        EXPECT_EQ(largest, 0) << count << " bytes differ";
        if (c.partial) {
            EXPECT_LT(damaged, all / 4);
        }
    }
}

TEST(IncrementalRendering, AnUnchangedFrameIsTheSameBitmapAndASizeChangeIsFull) {
    TreeHost host(screen({}), {160, 300}, 2);
    Bitmap first = host.render();
    Bitmap again = host.render();
    EXPECT_TRUE(host.lastDamage().isEmpty());
    // Equal addresses show that no second frame was made, which equal pixels alone would not.
    EXPECT_EQ(first.data(), again.data());
    host.setSize({200, 300});
    Bitmap wider = host.render();
    EXPECT_EQ(wider.pixelWidth(), 400);
    EXPECT_TRUE(host.lastDamage().coversAll());
}

// Frames are drawn into memory kept from frame to frame: over the last one's pixels once the caller
// has let go of it, never over a frame the caller still holds.
TEST(IncrementalRendering, AFrameTheCallerHoldsIsNeverDrawnOver) {
    const Size size{160, 420};
    Screen state;
    TreeHost host(screen(state), size, 3);
    Bitmap first = host.render();
    // A copy of the bytes is needed as witness: comparing `first` with itself would not notice
    // that its memory had been drawn over.
    const std::vector<std::uint8_t> firstPixels(first.data(), first.data() + first.bytesPerRow() * first.pixelHeight());
    state.title = "Hold on";
    host.setRootView(screen(state));
    Bitmap second = host.render();
    EXPECT_FALSE(host.lastDamage().coversAll());
    EXPECT_NE(second.data(), first.data());
    EXPECT_TRUE(std::equal(firstPixels.begin(), firstPixels.end(), first.data()));
    EXPECT_EQ(difference(second, fullFrame(host, size, 3)).first, 0);
    // Kept only to compare addresses after the bitmap is released; it is not read through.
    const std::uint8_t* secondMemory = second.data();
    // Both frames have to be let go before the next render. As long as `second` is held, its
    // memory may not be reused and the address check below would fail.
    first = Bitmap();
    second = Bitmap();
    state.squareX = 25;
    host.setRootView(screen(state));
    Bitmap third = host.render();
    // The second frame's memory holds the newest pixels, so drawing over it needs only the changes
    // since then.
    EXPECT_EQ(third.data(), secondMemory);
    EXPECT_EQ(difference(third, fullFrame(host, size, 3)).first, 0);
}

TEST(IncrementalRendering, AKeptCanvasGetsOnlyTheChanges) {
    Screen state;
    TreeHost host(screen(state), {160, 300}, 2);
    Canvas kept = Canvas::ofSize({160, 300}, 2);
    host.renderChangesInto(kept);
    EXPECT_TRUE(host.lastDamage().coversAll());
    state.badge = "1";
    host.setRootView(screen(state));
    host.renderChangesInto(kept);
    // The badge is 44 points square, 88 by 88 or 7744 pixels at scale 2, well under the limit of
    // 19200, a tenth of 320 by 600.
    EXPECT_LT(host.lastDamage().area(), 320LL * 600 / 10);
    Bitmap full = fullFrame(host, {160, 300}, 2);
    EXPECT_EQ(difference(kept.makeBitmap(), full).first, 0);
    // Another canvas of another size is drawn whole.
    Canvas other = Canvas::ofSize({100, 100}, 2);
    host.renderChangesInto(other);
    EXPECT_TRUE(host.lastDamage().coversAll());
}

namespace {
// The recorder must close each group it pushes with a `pop`, as the squares below do.
DisplayList listOf(const std::function<void(DisplayListBuilder&)>& record) {
    DisplayList list;
    DisplayListBuilder builder(list);
    record(builder);
    return list;
}

// The lists are in points and the region in pixels, so the transform doubles the coordinates: the
// region of 200 by 200 holds 100 by 100 points.
DamageRegion damageBetween(const DisplayList& before, const DisplayList& after) {
    DamageRegion region(200, 200);
    addDamage(before, after, AffineTransform::scale(2, 2), 2, region);
    return region;
}
}  // namespace

TEST(IncrementalRendering, GroupsAreDamagedWholeAndUnknownDrawingDamagesEverything) {
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    auto squares = [&](Color second, bool shadow, bool custom) {
        return listOf([=](DisplayListBuilder& b) {
            b.fill(Path::rect({80, 80, 10, 10}), red);  // untouched, outside the group
            if (shadow) b.pushShadow(Color::black(), 6, {0, 3});
            if (!shadow) b.pushLayer(0.5);
            b.fill(Path::rect({10, 10, 10, 10}), red);
            b.fill(Path::rect({30, 10, 10, 10}), second);
            b.pop();
            if (custom) b.custom([](Canvas&) {});
        });
    };
    // A change inside a layer: the layer's whole extent, in pixels, plus a pixel of antialiasing.
    DamageRegion layer = damageBetween(squares(red, false, false), squares(blue, false, false));
    // The two squares span 10 to 40 by 10 to 20 points, so 20 to 80 by 20 to 40 pixels, and one
    // more pixel on each side gives 19, 19, 81, 41. Only the second square changed; damage for it
    // alone would start at x 59.
    ASSERT_EQ(layer.rects().size(), 1u);
    EXPECT_EQ(layer.rects()[0], (PixelRect{19, 19, 81, 41}));
    // A shadow's extent reaches past its content by the blur and the offset.
    DamageRegion shadow = damageBetween(squares(red, true, false), squares(blue, true, false));
    ASSERT_EQ(shadow.rects().size(), 1u);
    const PixelRect s = shadow.rects()[0];
    EXPECT_LT(s.x0, 19 - 6);
    // The offset of 3 points is 6 pixels at scale 2, and the blur must reach at least 6 more
    // beyond that.
    EXPECT_GT(s.y1, 41 + 6 + 6);
    // This is the unchanged square outside the group: 160 to 180 pixels each way, with a pixel
    // around it.
    EXPECT_FALSE(shadow.intersects(PixelRect{159, 159, 181, 181}));
    // Nothing changed; then a custom item in either list.
    EXPECT_TRUE(damageBetween(squares(red, false, false), squares(red, false, false)).isEmpty());
    // The plain custom item comes without a rectangle or a version, so there is nothing to
    // compare, and one list holding it is enough to damage everything.
    EXPECT_TRUE(damageBetween(squares(red, false, true), squares(red, false, false)).coversAll());
    EXPECT_TRUE(damageBetween(squares(red, false, false), squares(red, false, true)).coversAll());
}

// A bridged view that tells its drawing version is compared like any other item: the same version
// damages nothing, a new one its rectangle. One that reads its backdrop (a blur) is drawn again with
// anything that changes.
TEST(IncrementalRendering, ACustomItemWithADrawingVersionDamagesItsRectangleOnlyWhenItChanges) {
    // Only its address is used. The recorder captures it by reference, since a copy inside each
    // lambda would have an address of its own and look like another view.
    const int view = 0;  // stands for the bridged view
    auto screen = [&](std::uint64_t version, bool readsBackdrop, Color square) {
        return listOf([=, &view](DisplayListBuilder& b) {
            b.fill(Path::rect({80, 80, 10, 10}), square);
            b.customVersioned([](Canvas&) {}, {10, 10, 20, 20}, false, &view, version, readsBackdrop);
        });
    };
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    struct Case {
        const char* change;
        DamageRegion damage;
        std::vector<PixelRect> expected;  // empty: nothing; one rectangle; or everything (whole)
        bool whole;
    };
    // The item covers 10 to 30 points, so 20 to 60 pixels, or 19 to 61 with the pixel around it.
    // Version 0 counts as having no version. An item that reads its backdrop damages everything
    // here even when both lists are alike.
    const Case cases[] = {
        {"nothing", damageBetween(screen(3, false, red), screen(3, false, red)), {}, false},
        {"a new version", damageBetween(screen(3, false, red), screen(4, false, red)), {PixelRect{19, 19, 61, 61}}, false},
        {"a blur, nothing", damageBetween(screen(3, true, red), screen(3, true, red)), {}, true},
        {"a blur, the square", damageBetween(screen(3, true, red), screen(3, true, blue)), {}, true},
        {"no version", damageBetween(screen(0, false, red), screen(0, false, red)), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        if (c.whole) {
            EXPECT_TRUE(c.damage.coversAll());
        } else {
            EXPECT_EQ(c.damage.rects(), c.expected);
        }
    }
}

// Under SDL's dummy video driver: no display is needed.
TEST(IncrementalRendering, TheWindowHostRedrawsOnlyWhatItsHostedTreeChanged) {
    // Has to be set before the window host is built, as SDL picks its video driver when video
    // starts. The last argument replaces a value already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    WindowHost host({.title = "test", .scale = 2});
    Screen state;
    auto hosting = std::make_shared<HostingController>(screen(state));
    host.window()->setRootViewController(hosting);
    // The hosting view starts its tree when first drawn, so the second frame is whole too.
    host.drawFrame();
    EXPECT_TRUE(host.lastDamage().coversAll());
    host.drawFrame();
    EXPECT_TRUE(host.lastDamage().coversAll());
    // Draws the window's views straight into a new canvas, past the host's own partial drawing.
    auto fullWindow = [&] {
        Canvas canvas = Canvas::ofSize(host.window()->bounds().size, 2);
        host.window()->render(canvas);
        return canvas.makeBitmap();
    };
    // Taken while the last damage still covers everything, so its bounds give the pixel count of
    // the window.
    const long long all = host.lastDamage().bounds().area();
    // The badge starts as "3", so both rounds are real changes, and the second one starts from a
    // frame that was itself drawn in part.
    for (const char* badge : {"2", "1"}) {
        state.badge = badge;
        hosting->setRootView(screen(state));
        host.drawFrame();
        EXPECT_GT(host.lastDamage().area(), 0);
        EXPECT_LT(host.lastDamage().area(), all / 20);
        EXPECT_EQ(difference(host.lastFrame(), fullWindow()).first, 0);
    }
    host.drawFrame();
    EXPECT_TRUE(host.lastDamage().isEmpty());
    // A view the host cannot compare (it draws by itself) makes every frame whole.
    struct Drawing : PlatformView {
        using PlatformView::PlatformView;
        void draw(Canvas& canvas) override { canvas.fill(Path::rect(bounds()), Color{0, 1, 0, 1}); }
    };
    host.window()->addSubview(std::make_shared<Drawing>(Rect{0, 0, 20, 20}));
    host.drawFrame();
    // The second frame follows without any change, so whole damage here comes from the view's
    // presence and not from its having just been added.
    host.drawFrame();
    EXPECT_TRUE(host.lastDamage().coversAll());
    // Pixel 10 is point 5 at scale 2, inside the added view of 20 by 20 points.
    EXPECT_EQ(host.lastFrame().pixel(10, 10), (Pixel{0, 255, 0, 255}));
}

TEST(IncrementalRendering, AHeldRecordingIsGivenUntilTheTreeChanges) {
    Screen state;
    TreeHost host(screen(state), {160, 300}, 2);
    // While the recording is held, `record()` gives back this very list, as the address check
    // shows.
    const DisplayList* held = &host.holdRecording();
    // Saved as a number, because the list behind the pointer may change once the tree does.
    const std::size_t items = held->items().size();
    EXPECT_EQ(&host.record(), held);
    EXPECT_TRUE(host.releaseRecording());

    host.holdRecording();
    state.banner = true;
    host.setRootView(screen(state));
    EXPECT_GT(host.record().items().size(), items);  // recorded anew: the banner is there
    // False tells the holder that the recording did not last until its release, as the new root
    // took its place.
    EXPECT_FALSE(host.releaseRecording());
}

// Every frame of running animations and transitions, on the manual clock, drawn in part.
TEST(IncrementalRendering, AnimatedFramesDrawnInPartMatchTheFullFrames) {
    // Handed to nothing below, so it has to exist before the animation starts and stay until the
    // last frame.
    ManualClock clock;
    // The body copies its own state handle into `out`, which is how the test reaches the state the
    // tree uses.
    struct Moving : View<Moving> {
        std::shared_ptr<State<bool>> out;
        State<bool> flipped{false};
        explicit Moving(std::shared_ptr<State<bool>> o) : out(std::move(o)) {}
        AnyView body() const override {
            *out = flipped;
            // Each child moves in its own way: a shadowed offset, a view fading and scaling in,
            // one sliding out, a flat rotation and one in depth. Each has to be damaged both where
            // it was and where it goes.
            return ZStack({
                ColorView(Color::white()),
                VStack(HorizontalAlignment::center, 20,
                       {
                           RoundedRectangle(10)
                               .fill(Color{0.2, 0.4, 1, 1})
                               .frame(80, 40)
                               .shadow(Color::black().opacity(0.4), 6, 0, 3)
                               .offset(*flipped ? 30 : -30, 0),
                           If(*flipped, Text::verbatim("Ready").transition(AnyTransition::opacity().combined(AnyTransition::scale(0.5)))),
                           If(!*flipped, Circle().fill(Color{1, 0.3, 0.2, 1}).frame(30, 30).transition(AnyTransition::move(Edge::leading))),
                           Rectangle().fill(Color{0, 0.6, 0.3, 1}).frame(40, 40).rotationEffect(Angle::degrees(*flipped ? 90 : 0)),
                           Rectangle().fill(Color{0.9, 0.5, 0, 1}).frame(60, 30).rotation3DEffect(Angle::degrees(*flipped ? 140 : 0), {0, 1, 0}),
                       }),
            });
        }
    };
    auto flipped = std::make_shared<State<bool>>(false);
    const Size size{200, 300};
    TreeHost host(Moving(flipped), size, 2);
    // Runs the body once, which puts the tree's own state into `flipped`. Setting it earlier would
    // only write to the detached state made above.
    host.render();
    withAnimation(Animation::easeInOut(0.4), [&] { flipped->set(true); });
    long long partial = 0;
    // Twelve steps of 0.04 seconds make 0.48, so the animation of 0.4 ends at the tenth and the
    // last two frames lie past its end.
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(frame);
        clock.advance(0.04);
        Bitmap incremental = host.render();
        partial += !host.lastDamage().isEmpty() && !host.lastDamage().coversAll();
        EXPECT_EQ(difference(incremental, fullFrame(host, size, 2)).first, 0);
    }
    // Counts frames with some damage but not all. More than half of the twelve must be such
    // frames, or the pixel checks would say little about partial drawing.
    EXPECT_GT(partial, 6);
}
