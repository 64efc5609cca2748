#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"
#include "platform/ui/ViewRepresentable.hpp"

using namespace platform;

namespace {
constexpr Pixel white{255, 255, 255, 255};
constexpr Pixel red{255, 0, 0, 255};
constexpr Pixel blue{0, 0, 255, 255};
constexpr Pixel clear{0, 0, 0, 0};

// A pixel at a point (in points) of a bitmap rendered at scale 2.
Pixel at(const Bitmap& b, double x, double y) { return b.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); }
}  // namespace

TEST(Rendering, ShapesTransformsAndLayersLandWhereExpected) {
    TreeHost host(ZStack({ColorView(Color::white()),
                               RoundedRectangle(8).fill(Color{1, 0, 0, 1}).frame(50, 50),
                               Circle().fill(Color{0, 0, 1, 1}).frame(20, 20).offset(15, 0),
                               Rectangle().fill(Color{0, 0, 1, 1}).frame(10, 10).opacity(0.5).offset(-35, -35)}),
                       {100, 100}, 2);
    Bitmap b = host.render();
    ASSERT_EQ(b.pixelWidth(), 200);
    EXPECT_EQ(at(b, 5, 50), white);
    EXPECT_EQ(at(b, 35, 50), red);
    EXPECT_EQ(at(b, 26, 26), white);  // outside the rounded corner
    EXPECT_EQ(at(b, 65, 50), blue);   // the circle drawn 15 points to the right
    Pixel half = at(b, 15, 15);       // half-transparent blue over white
    EXPECT_NEAR(half.red, 128, 2);
    EXPECT_EQ(half.blue, 255);
}

TEST(Rendering, DrawingIsNotClippedToTheFrameUnlessAsked) {
    auto square = [](bool clipped) {
        AnyView big = Rectangle().fill(Color{1, 0, 0, 1}).frame(60, 60);
        AnyView framed = big.frame(20, 20);
        return clipped ? framed.clipped() : framed;
    };
    TreeHost open(square(false), {100, 100}, 2);
    TreeHost cut(square(true), {100, 100}, 2);
    EXPECT_EQ(at(open.render(), 25, 25), red);
    EXPECT_EQ(at(cut.render(), 25, 25), clear);
    EXPECT_EQ(at(cut.render(), 50, 50), red);
}

TEST(Rendering, DestinationOutErasesOnlyInsideItsCompositingGroup) {
    auto hole = ZStack({Rectangle().fill(Color{0, 0, 1, 1}).frame(80, 80),
                        Circle().fill(Color::black()).frame(40, 40).blendMode(BlendMode::destinationOut)})
                    .compositingGroup();
    TreeHost host(ZStack({ColorView(Color{1, 0, 0, 1}), hole}), {100, 100}, 2);
    Bitmap b = host.render();
    EXPECT_EQ(at(b, 50, 50), red);   // the hole shows what lies beneath
    EXPECT_EQ(at(b, 15, 50), blue);
}

TEST(Rendering, TextTakesTheForegroundColour) {
    TreeHost host(Text::verbatim("HHHH").font(Font::system(40, FontWeight::black)).foregroundColor(Color{1, 0, 0, 1}),
                       {200, 100}, 2);
    Bitmap b = host.render();
    int reddish = 0;
    for (int x = 0; x < 400; ++x) {
        Pixel p = b.pixel(x, 100);
        if (p.alpha > 200 && p.red > 200 && p.green < 50) ++reddish;
    }
    EXPECT_GT(reddish, 20);
}

TEST(Rendering, DefaultButtonsUseTheAccentColourUnlessAForegroundIsChosen) {
    auto textPaint = [](AnyView view) {
        TreeHost host(std::move(view), {200, 100});
        for (const DisplayItem& item : host.record().items()) {
            if (item.kind == DisplayItem::Kind::text) return std::get<Color>(item.paint);
        }
        ADD_FAILURE() << "no text drawn";
        return Color::clear();
    };
    EXPECT_EQ(textPaint(Button([] {}, Text::verbatim("Go"))), Color::systemBlue());
    EXPECT_EQ(textPaint(Button([] {}, Text::verbatim("Go")).foregroundColor(Color::white())), Color::white());
    EXPECT_EQ(textPaint(VStack({Button([] {}, Text::verbatim("Go"))}).foregroundColor(Color::white())), Color::white());
}

namespace {
// A button whose taps count in its own state.
struct TapCounter : View<TapCounter> {
    State<int> taps{0};
    AnyView body() const override {
        return VStack({Text::verbatim("taps " + std::to_string(*taps)),
                       Button([taps = taps] { taps.set(*taps + 1); }, Text::verbatim("Tap"))
                           .offset(0, 40)});
    }
};

// Records each press state its button style is asked to draw.
struct RecordingStyle : ButtonStyle {
    std::shared_ptr<std::vector<bool>> pressed = std::make_shared<std::vector<bool>>();
    AnyView makeBody(const ButtonStyleConfiguration& c) const override {
        pressed->push_back(c.isPressed);
        return c.label.scaleEffect(c.isPressed ? 0.9 : 1);
    }
};
}  // namespace

TEST(Interaction, ButtonsAreHitWhereTheyAreDrawn) {
    TreeHost host(TapCounter(), {200, 200});
    Node* label = host.findText("Tap");
    ASSERT_NE(label, nullptr);
    Point laidOut = label->frame().center();
    EXPECT_FALSE(host.tap(laidOut));  // nothing is drawn at the layout position any more
    EXPECT_TRUE(host.tap(Point{laidOut.x, laidOut.y + 40}));
    EXPECT_NE(host.findText("taps 1"), nullptr);
}

TEST(Interaction, DisabledButtonsAndTransparentAreasLetNothingHappen) {
    auto count = std::make_shared<int>(0);
    TreeHost host(ZStack({ColorView(Color::clear()).onTapGesture([count] { *count += 100; }),
                               Button([count] { ++*count; }, Text::verbatim("Off")).disabled(true)}),
                       {200, 200});
    host.tap(*host.findText("Off"));
    host.tap(Point{5, 5});
    EXPECT_EQ(*count, 0);
}

TEST(Interaction, ChildControlsWinOverAnAncestorsTap) {
    auto log = std::make_shared<std::string>();
    TreeHost host(VStack({Button([log] { *log += "b"; }, Text::verbatim("Go")), Text::verbatim("card")})
                           .background(Color::white())
                           .onTapGesture([log] { *log += "t"; }),
                       {200, 200});
    host.tap(*host.findText("Go"));
    host.tap(*host.findText("card"));
    EXPECT_EQ(*log, "bt");
}

TEST(Interaction, ButtonStyleSeesThePressedState) {
    RecordingStyle style;
    auto pressed = style.pressed;
    TreeHost host(Button([] {}, Text::verbatim("Press")).buttonStyle(style), {200, 200});
    Point p = host.findText("Press")->frame().center();
    host.touchDown(p);
    host.touchUp(p);
    EXPECT_EQ(*pressed, (std::vector<bool>{false, true, false}));
}

TEST(Rendering, StrokesAreCentredAndStrokeBordersLieInside) {
    auto ring = [](bool border) {
        return border ? RoundedRectangle(0).strokeBorder(Color{1, 0, 0, 1}, 4) : RoundedRectangle(0).stroke(Color{1, 0, 0, 1}, 4);
    };
    TreeHost centred(AnyView(ring(false)).frame(40, 40), {100, 100}, 2);
    TreeHost inside(AnyView(ring(true)).frame(40, 40), {100, 100}, 2);
    Bitmap c = centred.render();
    Bitmap i = inside.render();
    // The frame spans 30…70: a centred 4-point stroke reaches 28…32, a border 30…34.
    EXPECT_EQ(at(c, 28.5, 50), red);
    EXPECT_EQ(at(c, 33, 50), clear);
    EXPECT_EQ(at(i, 29, 50), clear);
    EXPECT_EQ(at(i, 33.5, 50), red);
}

TEST(Rendering, APictureFillsItsBoxAndIsCutEquallyOnBothSides) {
    Bitmap picture = Bitmap::filled(720, 1280, Color{0, 0, 1, 1});
    TreeHost host(Image(picture).resizable().scaledToFill().frame(390, 844).clipped(), {390, 844});
    EXPECT_EQ(host.dump(),
              "Clip (0,0 390x844)\n"
              "  Frame 390x844 (0,0 390x844)\n"
              "    AspectRatio (-42.38,0 474.75x844)\n"
              "      Image (-42.38,0 474.75x844)\n");
    Bitmap b = host.render();
    EXPECT_EQ(b.pixel(0, 0), blue);
    EXPECT_EQ(b.pixel(389, 843), blue);
}

namespace {

// A picture whose every pixel differs from its neighbours, so a pixel sampled from the wrong place
// shows; with `alpha`, a translucent one (premultiplied).
Bitmap noisePicture(int width, int height, bool alpha) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            std::uint8_t a = alpha ? static_cast<std::uint8_t>((h >> 24) % 2 == 0 ? 0 : 128 + (h >> 25)) : 255;
            std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = static_cast<std::uint8_t>((h & 0xFF) * a / 255);
            p[1] = static_cast<std::uint8_t>(((h >> 8) & 0xFF) * a / 255);
            p[2] = static_cast<std::uint8_t>(((h >> 16) & 0xFF) * a / 255);
            p[3] = a;
        }
    }
    return Bitmap::fromPremultipliedARGB(std::move(pixels), width, height);
}

// How the picture was drawn before it went straight into the canvas: scaled on its own to its pixel
// size, then copied pixel for pixel at the whole pixel nearest its place, over the background.
Bitmap scaledApartAndCopied(const Bitmap& picture, Rect rect, ImageFilter filter, Size size, double scale, Color background) {
    Canvas canvas = Canvas::ofSize(size, scale);
    canvas.fill(Path::rect({{0, 0}, size}), background);
    const int width = static_cast<int>(std::lround(rect.width() * scale));
    const int height = static_cast<int>(std::lround(rect.height() * scale));
    Canvas scaler(width, height, 1);
    scaler.drawImage(picture, Rect(0, 0, width, height), filter);
    canvas.scaleBy(1 / scale, 1 / scale);
    canvas.drawImage(scaler.makeBitmap(), Rect(std::round(rect.minX() * scale), std::round(rect.minY() * scale), width, height),
                     ImageFilter::fast);
    return canvas.makeBitmap();
}

}  // namespace

// Pictures reach the canvas in one scaling pass, as sharp as with two (scaled apart, then copied on
// whole pixels): a camera picture filling the phone comes out the same, pixel for pixel. Off the
// grid the one pass samples a 65536th of a pixel apart: bilinear pixels differ by a few levels, and
// the nearest pixel is now and then its neighbour, never a blend.
TEST(Rendering, APictureScaledStraightIntoTheCanvasLooksAsWhenScaledApart) {
    struct Case {
        const char* name;
        Size picture;
        bool alpha;
        ImageFilter filter;
        Size frame;
        Point offset;
        double scale;
        int mostLevels;        // the largest difference of a component
        double differingShare;  // of the pixels
    };
    const Case cases[] = {
        {"camera picture filling a phone at 3x", {720, 1280}, false, ImageFilter::fast, {474.75, 844}, {0, 0}, 3, 0, 0},
        {"the same, bilinear", {720, 1280}, false, ImageFilter::bilinear, {474.75, 844}, {0, 0}, 3, 0, 0},
        {"translucent overlay over a colour", {720, 1280}, true, ImageFilter::fast, {474.75, 844}, {0, 0}, 3, 0, 0},
        {"small picture enlarged off the pixel grid", {40, 30}, false, ImageFilter::bilinear, {97.3, 61.9}, {10.3, -7.7}, 2, 3, 0.01},
        {"translucent picture reduced off the grid", {300, 200}, true, ImageFilter::bilinear, {97.4, 61.2}, {-0.45, 3.3}, 3, 3, 0.01},
        {"reduced with the fast filter", {300, 200}, false, ImageFilter::fast, {131.1, 83.3}, {5.17, 0.5}, 1, 255, 0.002},
    };
    const Size size{390, 844};
    const Color background = Color::rgb8(30, 90, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap picture = noisePicture(static_cast<int>(c.picture.width), static_cast<int>(c.picture.height), c.alpha);
        TreeHost host(ZStack({ColorView(background), Image(picture).resizable().interpolation(c.filter)
                                                              .frame(c.frame.width, c.frame.height)
                                                              .offset(c.offset.x, c.offset.y)}),
                           size, c.scale);
        const Rect rect((size.width - c.frame.width) / 2 + c.offset.x, (size.height - c.frame.height) / 2 + c.offset.y,
                        c.frame.width, c.frame.height);
        const Bitmap drawn = host.render();
        const Bitmap expected = scaledApartAndCopied(picture, rect, c.filter, size, c.scale, background);
        ASSERT_EQ(drawn.pixelWidth(), expected.pixelWidth());
        ASSERT_EQ(drawn.pixelHeight(), expected.pixelHeight());
        const std::size_t pixels = static_cast<std::size_t>(drawn.pixelWidth()) * static_cast<std::size_t>(drawn.pixelHeight());
        std::size_t differing = 0;
        int most = 0;
        for (std::size_t p = 0; p < pixels; ++p) {
            bool differs = false;
            for (std::size_t k = 4 * p; k < 4 * p + 4; ++k) {
                const int levels = std::abs(drawn.data()[k] - expected.data()[k]);
                most = std::max(most, levels);
                differs = differs || levels > 0;
            }
            differing += differs;
        }
        EXPECT_LE(most, c.mostLevels);
        EXPECT_LE(static_cast<double>(differing), c.differingShare * static_cast<double>(pixels));
    }
}

namespace {

// A bridged classic view painting its bounds with a picture, saying so or not.
class PicturePanel : public PlatformView {
public:
    bool isOpaque() const override { return saysOpaque; }
    Bitmap picture;
    bool saysOpaque = false;

protected:
    void draw(Canvas& canvas) override { canvas.drawImage(picture, bounds(), ImageFilter::fast, ContentMode::stretch); }
};

struct Panel : ViewRepresentable<Panel, PicturePanel> {
    Panel(Bitmap picture, bool saysOpaque) : picture(std::move(picture)), saysOpaque(saysOpaque) {}
    Bitmap picture;
    bool saysOpaque;
    std::shared_ptr<PicturePanel> makeView(Context&) const { return std::make_shared<PicturePanel>(); }
    void updateView(PicturePanel& view, Context&) const {
        view.picture = picture;
        view.saysOpaque = saysOpaque;
    }
};

}  // namespace

// What an opaque picture or fill over the whole canvas paints over is not drawn, and the canvas not
// cleared first: the pixels are those of drawing everything. Pictures that do not cover (inset,
// clipped smaller, translucent, faded) let what lies under them show.
TEST(Rendering, WhatAnOpaqueCoverHidesIsLeftOutWithTheSamePixels) {
    struct Case {
        const char* name;
        AnyView (*cover)(const Bitmap& opaque, const Bitmap& translucent);
        bool covers;
    };
    const Case cases[] = {
        {"opaque picture filling the screen",
         [](const Bitmap& p, const Bitmap&) { return Image(p).resizable().scaledToFill().frame(390, 844).clipped(); }, true},
        {"opaque fill", [](const Bitmap&, const Bitmap&) { return AnyView(ColorView(Color::rgb8(20, 40, 60))); }, true},
        {"bridged view painting the screen opaquely",
         [](const Bitmap& p, const Bitmap&) { return AnyView(Panel(p, true).ignoresSafeArea()); }, true},
        {"bridged view not saying it is opaque",
         [](const Bitmap& p, const Bitmap&) { return AnyView(Panel(p, false).ignoresSafeArea()); }, false},
        {"bridged opaque view inset by a point",
         [](const Bitmap& p, const Bitmap&) { return AnyView(Panel(p, true).frame(388, 842)); }, false},
        {"inset by a point", [](const Bitmap& p, const Bitmap&) { return Image(p).resizable().frame(388, 842); }, false},
        {"clipped smaller",
         [](const Bitmap& p, const Bitmap&) { return Image(p).resizable().frame(390, 844).frame(300, 500).clipped(); }, false},
        {"translucent picture", [](const Bitmap&, const Bitmap& t) { return Image(t).resizable().frame(390, 844); }, false},
        {"faded", [](const Bitmap& p, const Bitmap&) { return Image(p).resizable().frame(390, 844).opacity(0.7); }, false},
    };
    const Bitmap opaque = noisePicture(360, 640, false);
    const Bitmap translucent = noisePicture(360, 640, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string label = "Hold still";
        auto page = [&] {
            return ZStack({Rectangle().fill(Color{1, 0, 0, 1}).frame(200, 200).shadow(Color::black(), 8),
                           c.cover(opaque, translucent),
                           Text::verbatim(label).font(Font::title()).foregroundColor(Color::white())});
        };
        TreeHost host(page(), {390, 844}, 2);
        // The first frame whole, the second over it where the text changed.
        for (const char* text : {"Hold still", "Hold on"}) {
            label = text;
            host.setRootView(page());
            const Bitmap drawn = host.render();
            // Everything drawn, each group over the whole canvas (the plain way; groups drawn
            // bounded differ from it by a level of 255 at most).
            Canvas canvas = Canvas::ofSize({390, 844}, 2);
            Renderer plain;
            plain.setGroups(Renderer::Groups::wholeCanvas);
            plain.render(host.record(), canvas);
            const Bitmap expected = canvas.makeBitmap();
            EXPECT_EQ(Renderer().paintsEveryPixel(host.record(), canvas), c.covers);
            ASSERT_EQ(drawn.pixelHeight(), expected.pixelHeight());
            int largest = 0;
            for (std::size_t k = 0; k < drawn.bytesPerRow() * static_cast<std::size_t>(drawn.pixelHeight()); ++k) {
                largest = std::max(largest, std::abs(drawn.data()[k] - expected.data()[k]));
            }
            EXPECT_LE(largest, 1) << text;
        }
    }
}
