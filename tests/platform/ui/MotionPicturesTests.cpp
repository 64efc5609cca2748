#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/graphics/DrawingCounts.hpp"
#include "platform/ui/AnyTransition.hpp"
#include "platform/ui/DisplayListTree.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/MotionPictures.hpp"
#include "platform/ui/PageViewController.hpp"
#include "platform/ui/TreeHost.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Transaction.hpp"
#include "tests/support/TemporaryFolder.hpp"
#include "tests/support/memory/MallocFails.hpp"

using namespace platform;

namespace {

constexpr Size kSize{240, 300};
constexpr double kScale = 3;

// A bundle holding "drawing", a small illustration (librsvg draws it every time it is drawn).
const Bundle& bundle() {
    static const Bundle b = [] {
        // Removed when the program ends.
        static const ovrix::testing::TemporaryFolder folder("ui-motion-pictures");
        std::ofstream(folder.path() / "drawing.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80">
            <circle cx="40" cy="40" r="30" fill="#3060E0"/>
            <path d="M10 70 L50 10 L90 70 Z" fill="none" stroke="#E04020" stroke-width="4"/></svg>)";
        return Bundle(folder.path().string());
    }();
    return b;
}

// An alert card: a bordered rounded rectangle round a title and an illustration.
AnyView card() {
    return VStack(HorizontalAlignment::center, 8,
                  {Text::verbatim("Hold still").font(Font::title()), Image("drawing", bundle()).resizable().frame(100, 80)})
        .padding(16)
        .background(RoundedRectangle(14).fill(Color{0.95, 0.95, 1, 1}))
        .overlay(RoundedRectangle(14).stroke(Color{0.2, 0.3, 0.9, 1}, 2));
}

// How a frame drawn from pictures differs from the same frame drawn as vectors: the mean difference
// of a byte, and the share of pixels with a component more than 24 levels apart (edges resampled).
struct Difference {
    double mean = 0;
    double farShare = 0;
    int largest = 0;
};

Difference difference(const Bitmap& a, const Bitmap& b) {
    Difference d;
    long long sum = 0, far = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            int most = 0;
            for (int c = 0; c < 4; ++c) {
                const std::size_t i = static_cast<std::size_t>(y) * a.bytesPerRow() + static_cast<std::size_t>(x) * 4 + c;
                const int delta = std::abs(int(a.data()[i]) - int(b.data()[i]));
                sum += delta;
                most = std::max(most, delta);
            }
            far += most > 24;
            d.largest = std::max(d.largest, most);
        }
    }
    const double pixels = static_cast<double>(a.pixelWidth()) * a.pixelHeight();
    d.mean = static_cast<double>(sum) / (pixels * 4);
    d.farShare = static_cast<double>(far) / pixels;
    return d;
}

// The host's last recording drawn as it is, every motion drawn as vectors, by a renderer of its own.
Bitmap vectorDrawing(const TreeHost& host) {
    DisplayList list = host.lastRecording();
    for (auto& item : list.items()) item.inMotion = false;
    Canvas canvas = Canvas::ofSize(kSize, kScale);
    Renderer().render(list, canvas);
    return canvas.makeBitmap();
}

// The current frame drawn whole by the host (its renderer, so from its pictures).
Bitmap fullFrame(TreeHost& host) {
    Canvas canvas = Canvas::ofSize(kSize, kScale);
    host.renderInto(canvas);
    return canvas.makeBitmap();
}

// A white screen that shows `content(on)`; `on` flips in the test.
struct Screen : View<Screen> {
    std::function<AnyView(bool)> content;
    std::shared_ptr<State<bool>> flag;
    State<bool> on{false};
    Screen(std::function<AnyView(bool)> c, std::shared_ptr<State<bool>> f) : content(std::move(c)), flag(std::move(f)) {}
    AnyView body() const override {
        *flag = on;
        return ZStack({ColorView(Color::white()), content(*on)});
    }
};

struct Motion {
    std::uint64_t svgRenderings = 0;  // by the host's frames
    std::uint64_t picturesMade = 0;
    Difference worst;                 // of a frame in motion against its vector drawing
};

// Flips the screen's flag under `animation` and draws the frames of the motion at 30 a second; each
// drawn in part is the same as drawn whole, and the frame at rest after it is the same as a fresh
// drawing of it.
Motion animate(const std::function<AnyView(bool)>& content, const Animation& animation, int frames) {
    ManualClock clock;
    auto flag = std::make_shared<State<bool>>(false);
    TreeHost host(Screen(content, flag), kSize, kScale);
    host.render();
    withAnimation(animation, [&] { flag->set(true); });
    Motion run;
    DrawingCounts& counts = DrawingCounts::ofThisThread();
    for (int frame = 0; frame < frames; ++frame) {
        SCOPED_TRACE(frame);
        clock.advance(1 / 30.0);
        const DrawingCounts before = counts;
        const Bitmap shown = host.render();
        run.svgRenderings += counts.svgRenderings - before.svgRenderings;
        run.picturesMade += counts.picturesMadeInMotion - before.picturesMadeInMotion;
        EXPECT_EQ(difference(shown, fullFrame(host)).largest, 0);
        const Difference d = difference(shown, vectorDrawing(host));
        if (d.mean > run.worst.mean) run.worst.mean = d.mean;
        run.worst.farShare = std::max(run.worst.farShare, d.farShare);
    }
    clock.advance(5);
    const Bitmap resting = host.render();
    const auto& items = host.lastRecording().items();
    EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const DisplayItem& i) { return i.inMotion; }));
    EXPECT_EQ(difference(resting, vectorDrawing(host)).largest, 0) << "at rest, the same as a fresh drawing";
    return run;
}

// Within what resampling a picture changes: edges land a fraction of a pixel apart.
void expectCloseToVectors(const Difference& d) {
    EXPECT_LT(d.mean, 1.0);
    EXPECT_LT(d.farShare, 0.03);
}

}  // namespace

// A card scaling and fading in, moving, scaling (laid out at another place meanwhile) and fading: its
// illustration (and the rest of it) is drawn as it is in the first frame, into a picture at rest in
// the second, then only composited.
TEST(MotionPictures, ContentInMotionIsDrawnOnceAtRest) {
    struct Case {
        const char* name;
        std::function<AnyView(bool)> content;
    };
    const Case cases[] = {
        {"transition", [](bool on) { return AnyView(If(on, card().transition(AnyTransition::scale(0.8).combined(AnyTransition::opacity())))); }},
        {"scale", [](bool on) { return card().scaleEffect(on ? 1.0 : 0.6); }},
        {"scale up", [](bool on) { return card().scaleEffect(on ? 1.3 : 1.0); }},
        {"offset", [](bool on) { return card().offset(on ? 40 : -40, on ? 10 : 0); }},
        {"opacity", [](bool on) { return card().opacity(on ? 1.0 : 0.2); }},
        // Laid out lower as it scales: the same drawing moved.
        {"scale, moving down", [](bool on) { return card().scaleEffect(on ? 1.0 : 0.6).padding(Edges::top, on ? 60 : 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Motion run = animate(c.content, Animation::easeInOut(0.35), 12);
        // As it is in the first frame, into its picture in the second, as it is again at rest
        // (today: in every frame).
        EXPECT_LE(run.svgRenderings, 3u);
        EXPECT_EQ(run.picturesMade, 1u);
        expectCloseToVectors(run.worst);
    }
}

// A card whose content changes as it moves (its text with the flag, or laid out anew) is drawn as it
// is: no picture is made that would not be used. Its illustration, the same drawing moved, is its
// rendering at rest moved with it: drawn as vectors in the first frame and at rest, rendered once,
// then only composited.
TEST(MotionPictures, ContentThatChangesAsItMovesIsDrawnAsItIs) {
    struct Case {
        const char* name;
        std::function<AnyView(bool)> content;
    };
    const Case cases[] = {
        {"its text changes", [](bool on) {
             return AnyView(VStack({Text::verbatim(on ? "Now" : "Soon"), Image("drawing", bundle()).resizable().frame(100, 80)})
                                .scaleEffect(on ? 1.0 : 0.6)
                                .animation(Animation::linear(0.35)));
         }},
        {"its illustration laid out lower as it scales", [](bool on) {
             return AnyView(VStack({Text::verbatim("Soon").padding(Edges::bottom, on ? 40 : 0), Image("drawing", bundle()).resizable().frame(100, 80)})
                                .scaleEffect(on ? 1.0 : 0.6)
                                .animation(Animation::linear(0.35)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Motion run = animate(c.content, Animation::linear(0.35), 12);
        EXPECT_EQ(run.picturesMade, 0u);
        EXPECT_LE(run.svgRenderings, 3u) << "(today: in every frame)";
        expectCloseToVectors(run.worst);
    }
}

// A turning card is resampled from a flat picture of it kept while it turns: drawn a few times, not
// in every frame (first at the resolution asked for, finer ones as the turn magnifies it more, and the
// one asked for at rest).
TEST(MotionPictures, ATurnedViewIsResampledFromAKeptFlatPicture) {
    auto content = [](bool on) {
        return card().rotation3DEffect(Angle::degrees(on ? 70 : 0), Vector3{0, 1, 0});
    };
    const Motion run = animate(content, Animation::easeInOut(0.5), 15);
    EXPECT_LE(run.svgRenderings, 4u);
    expectCloseToVectors(run.worst);
}

// A turning illustration in a card that scales in and is laid out anew meanwhile (what is above it
// shrinks, its bounds move and change height): the same flat picture, moved, until it rests
// (today: one a frame, each drawn as at rest).
TEST(MotionPictures, ATurnInACardLaidOutAnewKeepsItsFlatPicture) {
    auto content = [](bool on) {
        return AnyView(VStack(HorizontalAlignment::center, 0,
                              {ColorView(Color{0.9, 0.9, 1, 1}).frame(100, on ? 10 : 40),
                               Image("drawing", bundle()).resizable().frame(100, 80).padding(on ? 10 : 8)
                                   .rotation3DEffect(Angle::degrees(on ? 40 : 30), Vector3{0, 1, 0})})
                           .scaleEffect(on ? 1.0 : 0.85));
    };
    const Motion run = animate(content, Animation::easeInOut(0.35), 12);
    // One for the motion, one at rest.
    EXPECT_LE(run.picturesMade, 2u);
    expectCloseToVectors(run.worst);
}

// A page turning slides as a whole: drawn as it is in the turn's first frame, into a picture of it at
// rest in the second, then only composited where the pager places it; at rest it is drawn as vectors
// again, and a page that left lets go of its pictures.
TEST(MotionPictures, APageTurningIsDrawnFromAPictureOfItAtRest) {
    ManualClock clock;
    auto pager = std::make_shared<PageViewController>();
    pager->view()->setFrame({{0, 0}, kSize});
    auto page = [](const char* title) {
        auto controller = std::make_shared<HostingController>(AnyView(
            ZStack({ColorView(Color{0, 0, 0, 0.3}), VStack({Text::verbatim(title).font(Font::title()), card().opacity(0.9)})})));
        controller->view()->backgroundColor = Color::clear();
        return controller;
    };
    const std::shared_ptr<HostingController> pages[] = {page("First"), page("Second")};
    auto hosting = [&](int k) { return std::static_pointer_cast<HostingView>(pages[k]->view()); };
    // The pager drawn over a camera-like backdrop, by the pages' own renderers.
    auto shown = [&] {
        Canvas canvas = Canvas::ofSize(kSize, kScale);
        canvas.fill(Path::rect({{0, 0}, kSize}), Color{0.2, 0.5, 0.3, 1});
        pager->view()->render(canvas);
        return canvas.makeBitmap();
    };
    // The same, each page's last recording drawn as vectors where its view is.
    auto vectorsOfLast = [&] {
        Canvas canvas = Canvas::ofSize(kSize, kScale);
        canvas.fill(Path::rect({{0, 0}, kSize}), Color{0.2, 0.5, 0.3, 1});
        canvas.clip(Path::rect({{0, 0}, kSize}));
        for (int k : {0, 1}) {
            if (!hosting(k)->superview()) continue;
            canvas.save();
            canvas.translate(hosting(k)->frame().origin.x, hosting(k)->frame().origin.y);
            Renderer().render(hosting(k)->host().lastRecording(), canvas);
            canvas.restore();
        }
        return canvas.makeBitmap();
    };
    DrawingCounts& counts = DrawingCounts::ofThisThread();
    std::uint64_t svgRenderings = 0, picturesMade = 0;  // by the pager's frames
    auto fromVectors = [&] {
        const DrawingCounts before = counts;
        const Bitmap frame = shown();
        svgRenderings += counts.svgRenderings - before.svgRenderings;
        picturesMade += counts.picturesMadeInMotion - before.picturesMadeInMotion;
        return difference(frame, vectorsOfLast());
    };
    pager->setViewControllers({pages[0]}, PageNavigationDirection::forward, false);
    EXPECT_EQ(fromVectors().largest, 0);
    pager->setViewControllers({pages[1]}, PageNavigationDirection::forward, true);
    svgRenderings = picturesMade = 0;
    Difference worst;
    const int frames = static_cast<int>(PageViewController::turnDuration * 30) - 1;
    for (int frame = 0; frame < frames; ++frame) {
        SCOPED_TRACE(frame);
        clock.advance(1 / 30.0);
        ASSERT_TRUE(pager->isTurning());
        const Difference d = fromVectors();
        worst.mean = std::max(worst.mean, d.mean);
        worst.farShare = std::max(worst.farShare, d.farShare);
        EXPECT_NE(hosting(1)->movedFromRest(), Size{});
    }
    // Each page as it is in the first frame and into its picture in the second (today: every frame).
    EXPECT_EQ(picturesMade, 2u);
    EXPECT_LE(svgRenderings, 4u);
    expectCloseToVectors(worst);
    EXPECT_GT(worst.mean, 0) << "the frames in motion come from the pictures";
    EXPECT_GT(hosting(0)->renderer().motionPictures().keptBytes(), 0u);

    clock.advance(PageViewController::turnDuration);
    ASSERT_FALSE(pager->isTurning());
    EXPECT_EQ(hosting(1)->movedFromRest(), Size{});
    EXPECT_EQ(fromVectors().largest, 0) << "at rest, drawn as vectors";
    EXPECT_EQ(hosting(0)->superview(), nullptr);
    EXPECT_EQ(hosting(0)->renderer().motionPictures().keptBytes(), 0u) << "the page that left keeps no picture";

    // Nor does one taken away at once, its group (the faded card) kept while it stood.
    shown();
    ASSERT_GT(hosting(1)->renderer().keptGroups().keptCount(), 0u);
    pager->setViewControllers({pages[0]}, PageNavigationDirection::reverse, false);
    EXPECT_EQ(hosting(1)->renderer().keptGroups().keptCount(), 0u);
}

// The pictures stay within their budget, the one used longest ago making way, and are let go when
// the motion ends.
TEST(MotionPictures, PicturesStayWithinTheirBudget) {
    // Views in motion, each a stroked square.
    int views[4];
    MotionPictures pictures;
    Canvas canvas(400, 300);
    auto draw = [&](int which, std::uint64_t moment, double size = 100) {
        std::vector<DisplayItem> items(3);
        items[0].kind = DisplayItem::Kind::pushTransform;
        items[0].inMotion = true;
        items[1].kind = DisplayItem::Kind::stroke;
        items[1].path = Path::rect({10, 10, size, size});
        const DisplayListTree tree(items);
        // Moving: somewhere else at each moment.
        canvas.save();
        canvas.translate(static_cast<double>(moment), 0);
        const bool drawn = pictures.drawMoving(tree, 0, &views[which], moment, AffineTransform::identity(), 1, canvas,
                                               [&](Canvas& c) { c.stroke(items[1].path, Color::black()); });
        canvas.restore();
        return drawn;
    };
    // The size of one picture, then room for two.
    pictures.beginFrame();
    EXPECT_FALSE(draw(0, 1));  // seen first: drawn as it is
    pictures.beginFrame();
    EXPECT_TRUE(draw(0, 2));
    const std::size_t one = pictures.keptBytes();
    ASSERT_GT(one, 100u * 100 * 4);
    pictures.setMostBytes(2 * one + one / 2);
    for (std::uint64_t moment = 3; moment <= 6; ++moment) {
        SCOPED_TRACE(moment);
        pictures.beginFrame();
        for (int which = 0; which < 3; ++which) EXPECT_EQ(draw(which, moment), which == 0 || moment > 3) << which;
        EXPECT_LE(pictures.keptBytes(), pictures.mostBytes());
        EXPECT_EQ(pictures.keptCount(), moment > 3 ? 2u : 1u);
    }
    // Larger than the whole budget: drawn as it is.
    pictures.beginFrame();
    EXPECT_FALSE(draw(3, 7, 250));
    pictures.beginFrame();
    EXPECT_FALSE(draw(3, 8, 250));
    EXPECT_LE(pictures.keptBytes(), pictures.mostBytes());
    // The motion ended: let go.
    pictures.beginFrame();
    pictures.beginFrame();
    EXPECT_EQ(pictures.keptBytes(), 0u);
    EXPECT_EQ(pictures.keptCount(), 0u);
}

// A card caught mid-turn over a backdrop that changes (a camera picture, every frame): its pixels are
// resampled once for the moment it shows, not again for each backdrop.
TEST(MotionPictures, ATurnStandingStillIsResampledOnceForItsAngle) {
    struct Stage : View<Stage> {
        std::shared_ptr<State<bool>> turnFlag;
        std::shared_ptr<State<double>> shadeFlag;
        State<bool> turned{false};
        State<double> shade{1.0};
        Stage(std::shared_ptr<State<bool>> t, std::shared_ptr<State<double>> s) : turnFlag(std::move(t)), shadeFlag(std::move(s)) {}
        AnyView body() const override {
            *turnFlag = turned;
            *shadeFlag = shade;
            return ZStack({ColorView(Color{*shade, *shade, *shade, 1}),
                           card().rotation3DEffect(Angle::degrees(*turned ? 70 : 0), Vector3{0, 1, 0})});
        }
    };
    ManualClock clock;
    auto turn = std::make_shared<State<bool>>(false);
    auto shade = std::make_shared<State<double>>(1.0);
    TreeHost host(Stage(turn, shade), kSize, kScale);
    host.render();
    withAnimation(Animation::easeInOut(0.5), [&] { turn->set(true); });
    for (int frame = 0; frame < 3; ++frame) {
        clock.advance(1 / 30.0);
        host.render();
    }
    DrawingCounts& counts = DrawingCounts::ofThisThread();
    std::uint64_t resampled = 0;
    auto render = [&] {
        const std::uint64_t before = counts.projections;
        Bitmap shown = host.render();
        resampled += counts.projections - before;
        return shown;
    };
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        shade->set(0.9 - 0.1 * frame);
        const Bitmap shown = render();
        EXPECT_EQ(difference(shown, fullFrame(host)).largest, 0);
        expectCloseToVectors(difference(shown, vectorDrawing(host)));
    }
    EXPECT_EQ(resampled, 0u) << "the turn's pixels of the moment, kept";
    clock.advance(1 / 30.0);
    render();
    EXPECT_EQ(resampled, 1u) << "a new moment, a new angle";
}


// A card whose entrance waits (an animation's delay) stands still where it enters, and a turned one
// where it starts: drawn as at rest, the same pixels as a vector drawing, until they move.
TEST(MotionPictures, AViewWaitingToMoveIsDrawnAsAtRest) {
    ManualClock clock;
    auto flag = std::make_shared<State<bool>>(false);
    // A dot moving meanwhile: the screen is recorded anew at every moment.
    TreeHost host(Screen([](bool on) {
                      return AnyView(ZStack({If(on, card().transition(AnyTransition::scale(0.8))),
                                             card().scaleEffect(0.4).rotation3DEffect(Angle::degrees(on ? 70 : 35), Vector3{0, 1, 0}),
                                             Circle().fill(Color::black()).frame(6, 6).offset(on ? 100 : -100, 130).animation(Animation::linear(1), on)}));
                  },
                  flag),
                  kSize, kScale);
    host.render();
    withAnimation(Animation::easeInOut(0.3).delay(0.2), [&] { flag->set(true); });
    const DrawingCounts& counts = DrawingCounts::ofThisThread();
    std::uint64_t pictures = 0;
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        clock.advance(1 / 30.0);
        const std::uint64_t before = counts.picturesMadeInMotion;
        const Bitmap shown = host.render();
        pictures += counts.picturesMadeInMotion - before;
        EXPECT_EQ(difference(shown, vectorDrawing(host)).largest, 0);
    }
    EXPECT_EQ(pictures, 0u) << "no picture while they wait (the turn's flat one is kept from before)";
}

// A picture of content in motion whose drawing ran out (a large allocation inside it failed) is not
// kept: the frames after are as those of a motion that never ran out. Both kinds of picture: one at
// rest for a scale (made in the motion's second frame), a flat one for a turn (in its first).
TEST(MotionPictures, APictureWhoseDrawingRanOutIsNotKept) {
    if (!ovrix::testing::MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    // An illustration librsvg draws through a surface of its own (its group's opacity).
    const ovrix::testing::TemporaryFolder folder("ui-motion-ran-out");
    std::ofstream(folder.path() / "veiled.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80">
        <g opacity="0.6"><rect width="100" height="80" fill="#3060E0"/></g></svg>)";
    const Bundle pictures(folder.path().string());
    const auto illustrated = [&] {
        return VStack(HorizontalAlignment::center, 8,
                      {Text::verbatim("Hold still").font(Font::title()), Image("veiled", pictures).resizable().frame(100, 80)})
            .padding(16)
            .background(RoundedRectangle(14).fill(Color{0.95, 0.95, 1, 1}));
    };
    struct Case {
        const char* name;
        std::function<AnyView(bool)> content;
        int pictureFrame;  // the frame of the motion whose drawing makes the picture
    };
    const Case cases[] = {
        {"scale", [&](bool on) { return illustrated().scaleEffect(on ? 1.0 : 0.6); }, 2},
        {"turn", [&](bool on) { return illustrated().rotation3DEffect(Angle::degrees(on ? 50 : 0), Vector3{0, 1, 0}); }, 1},
    };
    constexpr int kFrames = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frames of the motion after the one that makes the picture, whose drawing runs out at its
        // k-th large allocation (never when k is 0); none when it did not run out.
        const auto framesAfter = [&](std::size_t k, std::size_t& thrown) {
            ManualClock clock;
            auto flag = std::make_shared<State<bool>>(false);
            TreeHost host(Screen(c.content, flag), kSize, kScale);
            host.render();
            withAnimation(Animation::easeInOut(0.35), [&] { flag->set(true); });
            std::vector<Bitmap> frames;
            for (int frame = 1; frame <= kFrames; ++frame) {
                clock.advance(1 / 30.0);
                if (frame < c.pictureFrame) {
                    host.render();
                } else if (frame > c.pictureFrame) {
                    frames.push_back(host.render());
                } else {
                    try {
                        const auto outOfMemory = ovrix::testing::MallocFails::atRequest(k > 0 ? k : SIZE_MAX, 64 << 10);
                        const DrawingCounts before = DrawingCounts::ofThisThread();
                        host.render();
                        EXPECT_EQ(DrawingCounts::ofThisThread().picturesMadeInMotion - before.picturesMadeInMotion, 1u);
                        if (k > 0 && outOfMemory.failures() == 0) return std::vector<Bitmap>();
                    } catch (const std::bad_alloc&) {
                        ++thrown;
                    }
                }
            }
            return frames;
        };
        std::size_t thrown = 0;
        const std::vector<Bitmap> whole = framesAfter(0, thrown);
        for (std::size_t k = 1;; ++k) {
            SCOPED_TRACE(k);
            const std::vector<Bitmap> frames = framesAfter(k, thrown);
            if (frames.empty()) break;
            // A picture made a frame later than it would have been may be finer: close, not the same.
            for (std::size_t frame = 0; frame < frames.size(); ++frame) {
                SCOPED_TRACE(frame + c.pictureFrame + 1);
                expectCloseToVectors(difference(frames[frame], whole[frame]));
            }
        }
        EXPECT_GE(thrown, 2u);  // the frame, and the picture or the illustration's surface in it
    }
}
