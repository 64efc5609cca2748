/*
 * Draws the gallery's sample screens from shapes and stock views, with pictures painted on a
 * canvas in place of camera frames. CameraScreen observes a FakeSession: a change to its picture,
 * overlay or countdown makes the body run again and read the new values. The alert and shapes
 * screens hold no state. The card and the primary button style are shared by the camera and alert
 * screens, so a change to either shows in both. cameraPicture and skeletonOverlay paint the same
 * pose separately and have to be changed together.
 */
#include "Screens.hpp"

#include <cmath>

#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Text.hpp"

using namespace platform;

namespace gallery {

namespace {

const Color kPrimary = Color::rgb8(88, 86, 214);
const Color kBackground = Color::white();
const Color kIcon = Color::rgb8(28, 28, 30);
const LinearGradient kOutline{Gradient(std::vector<Color>{Color::rgb8(255, 45, 85), Color::rgb8(88, 86, 214)}),
                              UnitPoint::leading(), UnitPoint::trailing()};

// A tick drawn from absolute coordinates, as the framework's icons are.
struct Checkmark : Shape<Checkmark> {
    // In the banner's 14 by 10 frame the tick runs from (0, 5.5) down to about (5.3, 10) and up to
    // (14, 0). Only the size of the rectangle is used, so the points count from (0, 0) whatever
    // its origin.
    Path path(const Rect& rect) const override {
        Path p;
        p.moveTo({0, rect.height() * 0.55});
        p.addLineTo({rect.width() * 0.38, rect.height()});
        p.addLineTo({rect.width(), 0});
        return p;
    }
};

// A pie slice from the top, clockwise, for a fraction in [0, 1].
struct Pie : Shape<Pie> {
    double progress = 0;
    explicit Pie(double p) : progress(p) {}
    Path path(const Rect& rect) const override {
        Path p;
        Point c = rect.center();
        double r = std::min(rect.width(), rect.height()) / 2;
        p.moveTo(c);
        // The angle grows clockwise on screen from -90, the top: 0.62 ends at 133.2 degrees, and 1
        // closes the circle at 270. Clamping keeps a value outside 0 to 1 from winding backwards
        // or past a full turn.
        p.addArc(c, r, Angle::degrees(-90), Angle::degrees(-90 + 360 * std::clamp(progress, 0.0, 1.0)), false);
        p.closeSubpath();
        return p;
    }
};

struct PrimaryStyle : ButtonStyle {
    AnyView makeBody(const ButtonStyleConfiguration& c) const override {
        // The order of the modifiers counts: the padding comes before the background so that the
        // colour covers it, and the shadow comes after the clip, which would otherwise cut it off.
        return c.label.font(Font::body().bold())
            .frame(FlexFrame{.maxWidth = infinity})
            .padding(Edges::vertical, 20)
            .background(ColorView(c.isPressed ? kPrimary.opacity(0.5) : kPrimary))
            .foregroundColor(Color::white())
            .clipShape(RoundedRectangle(14, CornerStyle::continuous))
            .scaleEffect(c.isPressed ? 0.9 : 1)
            .shadow(Color::black().opacity(0.3), 2);
    }
};

AnyView squareButton(AnyView icon, Color fill) {
    return Button([] {}, ZStack({RoundedRectangle(12).fill(fill).frame(45, 45), std::move(icon)})).padding(1);
}

AnyView closeIcon() {
    auto bar = [](double angle) {
        return Capsule().fill(kIcon).frame(18, 3).rotationEffect(Angle::degrees(angle));
    };
    return ZStack({bar(45), bar(-45)}).frame(18, 18);
}

AnyView speakerIcon() {
    // A quarter trim runs from the right to the bottom; turning it back by 45 degrees centres it
    // on the right, facing away from the box.
    return HStack(2.0, {RoundedRectangle(1).fill(Color::white()).frame(5, 8),
                        Circle().trim(0.0, 0.25).rotationEffect(Angle::degrees(-45)).frame(14, 14)
                            .overlay(Circle().trim(0.0, 0.25).rotationEffect(Angle::degrees(-45)).frame(8, 8))})
        .foregroundColor(Color::white())
        .frame(18, 18);
}

// The card look: content on the background in a rounded rectangle with a gradient border.
AnyView card(AnyView content, bool banner) {
    std::vector<AnyView> row;
    if (banner) row.push_back(Spacer());
    row.push_back(VStack(0.0, {Spacer(), std::move(content), Spacer()}));
    if (banner) row.push_back(Spacer());
    // Taking the ideal height stops the vertical spacers from stretching the card down the screen,
    // with 50 points as the minimum. A banner fills the width it is offered through its side
    // spacers; any other card is at least 300 wide. The border is laid over after the corners are
    // cut, so the outer half of its 2 points isn't clipped away.
    return HStack(std::move(row))
        .fixedSize(false, true)
        .frame(FlexFrame{.minWidth = banner ? std::nullopt : std::optional<double>(300), .minHeight = 50})
        .background(ColorView(kBackground))
        .cornerRadius(16)
        .overlay(RoundedRectangle(16).stroke(kOutline, 2));
}

struct CameraScreen : View<CameraScreen> {
    ObservedObject<FakeSession> session;
    State<bool> audioOn{true};
    explicit CameraScreen(std::shared_ptr<FakeSession> s) : session(std::move(s)) {}

    AnyView body() const override {
        int countDown = session->countDown.get();
        // The closure captures both pictures by value, so it can run later without reading the
        // session. Picture and overlay are filled to the same size, which keeps the skeleton on
        // the person when the screen's proportions crop them.
        AnyView picture = GeometryReader([frame = session->frame.get(), overlay = session->overlay.get()](const GeometryProxy& p) {
            return AnyView(ZStack({Image(frame).resizable().scaledToFill().frame(p.size.width, p.size.height).clipped(),
                                   Image(overlay).resizable().scaledToFill().frame(p.size.width, p.size.height).clipped()}));
        }).ignoresSafeArea();
        AnyView topBar = HStack({squareButton(closeIcon(), kBackground.opacity(0.8)), Spacer(),
                                 squareButton(speakerIcon(), audioOn.get() ? kPrimary : kBackground.opacity(0.8))})
                             .padding();
        AnyView banner = VStack({card(HStack({ZStack({Circle().fill(Color::systemGreen()),
                                                        Checkmark().stroke(Color::white(), StrokeStyle{.lineWidth = 3, .lineCap = LineCap::round, .lineJoin = LineJoin::round}).frame(14, 10)})
                                                   .frame(28, 28),
                                               VStack(HorizontalAlignment::leading, 2.0,
                                                      {Text::verbatim("Good position").font(Font::headline()),
                                                       Text::verbatim("Hold still while we check your pose").font(Font::callout())
                                                           .foregroundColor(Color::systemGray())})})
                                          .padding(12),
                                      true),
                                 Spacer()})
                             .padding(Edges::top, 70)
                             .padding(Edges::horizontal, 16);
        // The count starts at 3, so 3 fills the pie, 2 leaves two thirds of it and 0 leaves it
        // empty.
        AnyView pie = ZStack({Circle().fill(Color::black().opacity(0.5)),
                              Pie(countDown / 3.0).fill(kPrimary.opacity(0.9)).padding(6),
                              Text::verbatim(std::to_string(countDown)).font(Font::system(44, FontWeight::black)).foregroundColor(Color::white())})
                          .frame(110, 110);
        AnyView bottom = VStack({Spacer(), pie,
                                 Button([] {}, Text::verbatim("Continue")).buttonStyle(PrimaryStyle()).padding(Edges::horizontal, 24)})
                             .padding(Edges::bottom, 12);
        return ZStack({ColorView(Color::black()).ignoresSafeArea(), picture, banner, VStack({topBar, Spacer()}), bottom});
    }
};

}  // namespace

Bitmap cameraPicture(int variant) {
    Canvas c(720, 1280, 1);
    c.fill(Path::rect({0, 0, 720, 1280}), LinearGradientPaint{Gradient(std::vector<Color>{Color::rgb8(214, 204, 190), Color::rgb8(120, 110, 100)}), {0, 0}, {0, 1280}});
    c.fill(Path::rect({0, 900, 720, 380}), Color::rgb8(90, 80, 72));
    // The shift stays within 12 pixels either way and is the same on every call for a given
    // variant: 0 gives 360, 1 gives about 370.1. skeletonOverlay uses the same formula, so a
    // picture and an overlay made with equal variants line up.
    double x = 360 + 12 * std::sin(variant);
    c.fill(Path::ellipse({x - 55, 250, 110, 130}), Color::rgb8(224, 172, 140));
    c.fill(Path::roundedRect({x - 120, 390, 240, 420}, 60), Color::rgb8(60, 90, 150));
    c.fill(Path::roundedRect({x - 100, 790, 80, 380}, 30), Color::rgb8(40, 40, 60));
    c.fill(Path::roundedRect({x + 20, 790, 80, 380}, 30), Color::rgb8(40, 40, 60));
    return c.makeBitmap();
}

Bitmap skeletonOverlay(int variant) {
    Canvas c(720, 1280, 1);
    double x = 360 + 12 * std::sin(variant);
    std::vector<Point> joints{{x, 320}, {x, 420}, {x - 110, 430}, {x + 110, 430}, {x - 150, 640}, {x + 150, 640},
                              {x - 60, 800}, {x + 60, 800}, {x - 60, 1150}, {x + 60, 1150}};
    // Pairs of positions in joints, so reordering that list means rewriting these. Joint 1, below
    // the head, is the hub: the head, both arms and both legs join there.
    std::vector<std::pair<int, int>> bones{{0, 1}, {1, 2}, {1, 3}, {2, 4}, {3, 5}, {1, 6}, {1, 7}, {6, 8}, {7, 9}};
    Path lines;
    for (auto [a, b] : bones) {
        lines.moveTo(joints[a]);
        lines.addLineTo(joints[b]);
    }
    c.stroke(lines, Color::rgb8(52, 199, 89), StrokeStyle{.lineWidth = 8, .lineCap = LineCap::round});
    // Drawn after the lines so that the dots, 20 across, cover the ends of the 8 wide strokes.
    for (auto j : joints) c.fill(Path::ellipse({j.x - 10, j.y - 10, 20, 20}), Color::white());
    return c.makeBitmap();
}

AnyView cameraScreen(std::shared_ptr<FakeSession> session) { return CameraScreen(std::move(session)); }

AnyView alertScreen() {
    AnyView content = VStack({Text::verbatim("Level your phone").font(Font::title3().bold()),
                              Text::verbatim("Place the phone upright on a table, leaning against something steady, so that it stands straight.")
                                  .font(Font::body())
                                  .multilineTextAlignment(TextAlignment::center),
                              Button([] {}, Text::verbatim("Level Phone")).buttonStyle(PrimaryStyle()).padding(Edges::top)})
                          .padding();
    return ZStack({ColorView(Color::black().opacity(0.4)).ignoresSafeArea(), card(content, false).padding(24)})
        .background(ColorView(Color::rgb8(120, 140, 160)).ignoresSafeArea());
}

AnyView shapesScreen() {
    // A single dash length serves for the gaps too: 14 on, 14 off. The round caps add 1 at each
    // end, so a dash shows as 16 and a gap as 12.
    StrokeStyle dashed{.lineWidth = 2, .lineCap = LineCap::round, .dash = {14}};
    auto row = [](std::vector<AnyView> items) { return HStack(16.0, std::move(items)); };
    // The compositing group confines destinationOut to the dimmed rectangle: the black shape cuts
    // a hole there, and the gradient behind shows through. Without the group the cut would also
    // erase what had been drawn below. The orange bar, turned by 20 degrees, spans about 73 points
    // in height, so the 120 by 40 mask trims its ends. The tick, trimmed to 0.8 of its length in a
    // 40 by 30 frame, stops about 70 percent of the way up its long stroke.
    return VStack(24.0, {
        Text::verbatim("Shapes").font(Font::largeTitle().bold()),
        row({RoundedRectangle(20, CornerStyle::continuous).fill(kPrimary).frame(80, 80),
             Capsule().fill(LinearGradient{Gradient(std::vector<Color>{Color::systemOrange(), Color::systemPink()}), UnitPoint::leading(), UnitPoint::trailing()}).frame(100, 44),
             Circle().strokeBorder(kOutline, 6).frame(80, 80)}),
        row({Circle().trim(0, 0.7).stroke(Color::systemGreen(), StrokeStyle{.lineWidth = 8, .lineCap = LineCap::round}).rotationEffect(Angle::degrees(-90)).frame(70, 70),
             Pie(0.62).fill(Color::systemBlue()).frame(70, 70),
             Checkmark().trim(0, 0.8).stroke(Color::systemGreen(), StrokeStyle{.lineWidth = 6, .lineCap = LineCap::round, .lineJoin = LineJoin::round}).frame(40, 30)}),
        HStack({Circle().fill(Color::systemRed()).frame(10, 10), Rectangle().stroke(Color::systemGray(), dashed).frame(FlexFrame{.maxWidth = infinity}).frame(std::nullopt, 2.0),
                Circle().fill(Color::systemRed()).frame(10, 10)}).padding(Edges::horizontal, 24),
        ZStack({Rectangle().fill(Color::black().opacity(0.6)), RoundedRectangle(18).fill(Color::black()).frame(200, 120).blendMode(BlendMode::destinationOut)})
            .compositingGroup().frame(300, 180)
            .background(LinearGradient{Gradient(std::vector<Color>{Color::systemTeal(), Color::systemYellow()}), UnitPoint::topLeading(), UnitPoint::bottomTrailing()}),
        Rectangle().fill(Color::systemOrange()).frame(160, 20).rotationEffect(Angle::degrees(20))
            .mask(RoundedRectangle(8).frame(120, 40)),
    });
}

std::vector<Sample> samples(std::shared_ptr<FakeSession> session) {
    return {{"camera", cameraScreen(std::move(session))}, {"alert", alertScreen()}, {"shapes", shapesScreen()}};
}

}  // namespace gallery
