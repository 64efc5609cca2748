/*
 * Draws one recorded display list in two ways, with groups bounded to what they hold and with
 * groups as large as the canvas, and compares the pixels. `draw` turns a list into a bitmap with a
 * new renderer, clipped to damage rectangles when given, and `largestDifference` reduces two
 * bitmaps to one number that a test holds against a tolerance. The second test instead keeps one
 * renderer across several frames, so that a stored picture can be reused, and takes `draw` as its
 * reference. View sizes are in points; damage and comparisons are in pixels, two to a point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "platform/ui/Image.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"

using namespace platform;

namespace {

// In points; with `kScale` the canvas has 400 by 320 pixels, the range the damage rectangles below
// are written in.
constexpr Size kSize{200, 160};
constexpr double kScale = 2;

const Color kInk{0.1, 0.3, 0.9, 1};
const Color kVeil = Color::black().opacity(0.55);

Bitmap photo() {
    std::vector<std::uint8_t> px(40 * 30 * 4);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = &px[(y * 40 + x) * 4];
            // The products stay inside a byte: x * 6 reaches 234 and y * 8 reaches 232. With the
            // last byte at 255 every pixel is opaque, so the colours need no multiplying by alpha
            // to count as premultiplied.
            p[0] = static_cast<std::uint8_t>(x * 6), p[1] = static_cast<std::uint8_t>(y * 8), p[2] = 120, p[3] = 255;
        }
    }
    return Bitmap::fromPremultipliedARGB(std::move(px), 40, 30);
}

// Five-pointed star, one subpath crossing itself: its centre has winding 2.
struct Star : Shape<Star> {
    Path path(const Rect& r) const override {
        Path p;
        for (int k = 0; k < 5; ++k) {
            // Steps of 144 degrees visit every second corner: -90, 54, 198, 342 and 486 degrees,
            // the last being the same as 126. Steps of 72 would give a plain pentagon that never
            // crosses itself, and the doubly wound centre would be gone.
            double a = (k * 144 - 90) * std::numbers::pi / 180;
            p.addLineTo(Point{r.midX() + r.width() / 2 * std::cos(a), r.midY() + r.height() / 2 * std::sin(a)});
        }
        p.closeSubpath();
        return p;
    }
};

// Slanted stripes across the rectangle, every `period` points.
struct Stripes : Shape<Stripes> {
    // Must stay above zero: it is the step of the loop below, which would otherwise never end.
    double period = 9;
    Path path(const Rect& r) const override {
        Path p;
        // A stripe moves right by the full height on its way from maxY to minY, so the first one
        // starts that far left of the rectangle to have its other end at minX. In a rectangle of
        // 200 by 160, x runs from -160 to 191 in steps of 9, which makes 40 stripes, each 4.5 wide
        // with a gap of 4.5.
        for (double x = r.minX() - r.height(); x < r.maxX(); x += period) {
            p.addLines({{x, r.maxY()}, {x + r.height(), r.minY()}, {x + r.height() + period / 2, r.minY()}, {x + period / 2, r.maxY()}});
            p.closeSubpath();
        }
        return p;
    }
};

// The gradient gives the backdrop a colour that varies from corner to corner, so a group blended
// wrongly or put in the wrong place shows up in the pixels.
AnyView backdrop(AnyView content) {
    return ZStack({Rectangle().fill(LinearGradient{Gradient({Color::systemYellow(), Color::systemTeal()}), UnitPoint::topLeading(),
                                                   UnitPoint::bottomTrailing()}),
                   std::move(content)});
}

// A veil over the backdrop with holes cut out of it by destination-out.
AnyView veil(std::vector<AnyView> holes) {
    // The veil goes in first because destination-out erases what is already drawn beneath it.
    std::vector<AnyView> layers{Rectangle().fill(kVeil)};
    for (auto& h : holes) layers.push_back(h.blendMode(BlendMode::destinationOut));
    // The compositing group confines the erasing to the veil. Without it the holes would also cut
    // into the backdrop that the veil is laid over.
    return ZStack(std::move(layers)).compositingGroup();
}

// An empty `damage` means an undivided frame without any clip. Otherwise the rectangles are pixels
// of the canvas, and what lies outside them stays as the new canvas had it.
Bitmap draw(const DisplayList& list, Renderer::Groups groups, const std::vector<PixelRect>& damage = {}) {
    Canvas canvas = Canvas::ofSize(kSize, kScale);
    // A renderer of its own for each call, so no picture kept from an earlier drawing can reach
    // the result.
    Renderer renderer;
    renderer.setGroups(groups);
    if (!damage.empty()) {
        DamageRegion region(canvas.pixelWidth(), canvas.pixelHeight());
        for (const auto& r : damage) region.add(r);
        // The clip has to be set between save and restore and before rendering, as it is what
        // holds the drawing to the damage.
        canvas.save();
        region.clipAndClear(canvas);
        renderer.render(list, canvas);
        canvas.restore();
    } else {
        renderer.render(list, canvas);
    }
    return canvas.makeBitmap();
}

// The largest difference of any channel, inside `within` when given.
int largestDifference(const Bitmap& a, const Bitmap& b, const std::vector<PixelRect>& within = {}) {
    int largest = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (!within.empty() && std::none_of(within.begin(), within.end(), [&](const PixelRect& r) {
                    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
                })) {
                continue;
            }
            Pixel p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue),
                                std::abs(p.alpha - q.alpha)});
        }
    }
    return largest;
}

}  // namespace

// Groups drawn only over what they hold, a lone leaf's opacity given to the leaf, and a veil's
// cut-outs drawn as a clip give the pixels of groups drawn over the whole canvas: the same, or within
// one level of 255 where the leaf's colour is faded before its coverage instead of after.
TEST(GroupRendering, BoundedGroupsDrawWhatWholeCanvasGroupsDraw) {
    // Its layers overlap, so fading the card as a group differs from fading each layer: the ink
    // must not shine through the circle more than it does unfaded.
    const AnyView card = ZStack({RoundedRectangle(10).fill(kInk), Circle().fill(Color::white().opacity(0.8)).padding(10),
                                 Text::verbatim("8").foregroundColor(Color::systemRed())})
                             .frame(60, 60);
    struct Case {
        std::string name;
        AnyView view;
        // Highest difference allowed in a channel. Order matters once steps round to whole levels:
        // 255 at 0.3 is 76.5, rounded to 77, and half coverage of that is 38.5, rounded to 39;
        // half coverage first gives 128, and 0.3 of that is 38.4, rounded to 38.
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"nested groups", card.opacity(0.6).padding(10).background(Capsule().fill(Color::systemPink())).compositingGroup().opacity(0.7), 0},
        {"mask holding a destination-out cut", card.mask(veil({Circle().frame(30, 30)}).frame(50, 50)), 1},
        {"a cross of bars and rings in a group, faded (areas apart)",
         ZStack({Rectangle().fill(Color::white()).frame(std::nullopt, 8.0), Rectangle().fill(Color::white()).frame(8.0, std::nullopt),
                 Circle().stroke(kInk, 6).frame(50, 50), Circle().fill(Color::systemRed()).frame(12, 12).offset(70, 50)})
             .compositingGroup()
             .opacity(0.8),
         0},
        {"a shadowed card over the corner of a panel, faded (the shadow not cut apart)",
         ZStack(Alignment::topLeading(),
                {Rectangle().fill(kInk).frame(120, 60), card.shadow(Color::black().opacity(0.5), 6, 3, 4).offset(100, 40)})
             .compositingGroup()
             .opacity(0.8),
         0},
        {"rotated and scaled groups", card.opacity(0.5).rotationEffect(Angle::degrees(33)).scaleEffect(1.3), 0},
        {"group partly outside the canvas", card.opacity(0.5).offset(-85, -60), 0},
        {"mask partly outside the canvas", card.mask(Circle()).offset(90, 70), 0},
        {"shadow inside a group", card.shadow(Color::black().opacity(0.5), 6, 3, 4).opacity(0.8), 0},
        {"blend modes", card.blendMode(BlendMode::multiply).overlay(Circle().fill(kInk).frame(30, 30).blendMode(BlendMode::destinationIn)), 0},
        {"faded gradient", Rectangle().fill(LinearGradient{Gradient({kInk, Color::systemRed().opacity(0.5)})}).frame(80, 30).opacity(0.45), 1},
        {"faded stroke of a star", Star().stroke(Color::systemGreen(), StrokeStyle{.lineWidth = 5, .lineJoin = LineJoin::round}).frame(60, 60).opacity(0.6), 1},
        {"faded rotated fill clipped to a circle", Rectangle().fill(kInk).frame(40, 20).rotationEffect(Angle::degrees(20)).clipShape(Circle()).opacity(0.3), 1},
        {"opacity on one text and one picture",
         VStack({Text::verbatim("Step back").font(Font::title()).opacity(0.4), Image(photo()).resizable().frame(70, 50).opacity(0.55)}), 1},
        {"veil with a rounded cut-out", veil({RoundedRectangle(16, CornerStyle::continuous).frame(110.3, 70.6).offset(4.4, -3.3)}), 1},
        {"veil with a rotated hole, faded", veil({Ellipse().frame(70, 40).offset(35, 10).rotationEffect(Angle::degrees(25))}).opacity(0.8), 1},
        {"veil with two holes", veil({Circle().frame(50, 50).offset(-45, 0), Ellipse().frame(70, 40).offset(35, 10)}), 0},
        {"veil with a hole over its edge", veil({Circle().frame(60, 60).offset(80, 0)}).frame(150, 100), 0},
        {"veil with a star hole", veil({Star().frame(80, 80)}), 0},
        // Drawn round the hole: only where the group can hold anything.
        {"striped veil with a rounded cut-out",
         ZStack({Rectangle().fill(kVeil), Stripes().fill(Color::white().opacity(0.25)).opacity(0.5).rotationEffect(Angle::degrees(45)),
                 RoundedRectangle(18).padding(20.3).padding(Edges::bottom, 9.6).blendMode(BlendMode::destinationOut)})
             .compositingGroup(),
         1},
        {"faded frame with a rounded cut-out",
         ZStack({RoundedRectangle(24).fill(kInk).opacity(0.4), RoundedRectangle(24).padding(7.3).blendMode(BlendMode::destinationOut)})
             .compositingGroup(),
         1},
        {"veil and text with a rotated elliptic cut-out, faded",
         ZStack({Rectangle().fill(kVeil), Text::verbatim("Step back").font(Font::title()).offset(0, -60),
                 Ellipse().frame(150, 90).rotationEffect(Angle::degrees(20)).blendMode(BlendMode::destinationOut)})
             .compositingGroup()
             .opacity(0.7),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TreeHost host(backdrop(c.view), kSize, kScale);
        // The list is a reference into the host, which therefore has to live until the last
        // drawing of this case. Both modes get this one list, so a difference can only come from
        // the renderer.
        const DisplayList& list = host.record();
        Bitmap bounded = draw(list, Renderer::Groups::bounded);
        Bitmap whole = draw(list, Renderer::Groups::wholeCanvas);
        EXPECT_LE(largestDifference(bounded, whole), c.tolerance);
        // A damaged frame cutting through the groups draws the same inside the damage.
        const std::vector<PixelRect> damage{{37, 21, 181, 95}, {150, 160, 390, 214}};
        // Pixels outside the damage are left out, as neither drawing touches them. The rectangles
        // have odd edges such as 37, which is 18.5 points, so the cut does not fall on whole
        // points.
        EXPECT_LE(largestDifference(draw(list, Renderer::Groups::bounded, damage), draw(list, Renderer::Groups::wholeCanvas, damage), damage), c.tolerance);
    }
}

// A large group drawn alike frame after frame is composited from a kept picture: every frame has
// the pixels of the group drawn anew (whole, or in part where a frame is damaged), and a group that
// changes or moves is drawn again.
TEST(GroupRendering, AGroupKeptFromFrameToFrameDrawsWhatItWouldDrawAnew) {
    // Only the veil's colour and the hole's horizontal place vary. The table below repeats or
    // changes these two to say whether a frame's group is alike or different.
    auto page = [](Color veilColor, double holeX) {
        return backdrop(ZStack({Rectangle().fill(veilColor), Stripes().fill(Color::white().opacity(0.3)).rotationEffect(Angle::degrees(-45)),
                                Circle().frame(90, 90).offset(holeX, 5.5).blendMode(BlendMode::destinationOut)})
                            .compositingGroup()
                            .opacity(0.9));
    };
    struct Frame {
        Color veil;
        double holeX;
        std::vector<PixelRect> damage;
        // A changed group does not drop the old picture at once: in frame 4 the count of 1 is
        // still the black veil's picture. Frame 5 stores the green one in its place, and frame 6,
        // with the hole moved, leaves that one counted.
        std::size_t kept;  // pictures kept after it
    };
    const Color green = Color::systemGreen().opacity(0.8);
    const std::vector<Frame> frames = {
        {kVeil, 0, {}, 0},                           // seen
        {kVeil, 0, {}, 1},                           // alike again: kept
        {kVeil, 0, {}, 1},                           // from the picture
        {kVeil, 0, {{37, 21, 181, 95}}, 1},          // from the picture, in part
        {green, 0, {}, 1},                           // changed: drawn anew
        {green, 0, {}, 1},                           // alike again: kept, the other let go
        {green, 12.25, {{0, 0, 400, 320}}, 1},        // moved: drawn anew
    };
    // Lives outside the loop, since the pictures are stored in it. Hosts, lists and canvases are
    // new in each frame, so a group has to be recognised by what it draws and not by the host it
    // came from.
    Renderer kept;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const Frame& f = frames[k];
        TreeHost host(page(f.veil, f.holeX), kSize, kScale);
        const DisplayList& list = host.record();
        Canvas canvas = Canvas::ofSize(kSize, kScale);
        canvas.save();
        DamageRegion region(canvas.pixelWidth(), canvas.pixelHeight());
        // An empty list in the table stands for the whole canvas, so the region has to be filled
        // here before it is used as a clip.
        if (f.damage.empty()) region.addAll();
        for (const auto& r : f.damage) region.add(r);
        region.clipAndClear(canvas);
        kept.render(list, canvas);
        canvas.restore();
        // No tolerance here: a kept picture has to match a new drawing to the last level. With an
        // empty damage list the comparison covers the whole canvas.
        EXPECT_EQ(largestDifference(canvas.makeBitmap(), draw(list, Renderer::Groups::wholeCanvas, f.damage), f.damage), 0);
        EXPECT_EQ(kept.keptGroups().keptCount(), f.kept);
    }
}
