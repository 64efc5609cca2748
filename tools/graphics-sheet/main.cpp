// Renders a sheet of shapes, gradients, text, an SVG icon and effects to a PNG, for looking at.
//   graphics-sheet [output.png] [scale]
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/Font.hpp"
#include "platform/graphics/JpegCodec.hpp"
#include "platform/graphics/SvgImage.hpp"
#include "platform/graphics/TextLayout.hpp"

using namespace platform;

namespace {

// Decoded from this string in row 4, so the sheet needs no icon file on disk.
constexpr const char* kIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <circle cx="24" cy="24" r="22" fill="#34C759"/>
  <path d="M13 25 L21 33 L36 16" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)";

void label(Canvas& c, const std::string& text, double x, double y) {
    c.drawText(TextLayout(text, Font::caption()), {x, y}, Color::gray(0.85));
}

// Stripes i = 0…n of width s every 2s, starting at (0, 0) whatever the frame.
Path hatch(Size size, double s) {
    Path p;
    // The step is 2s but n counts whole widths of s, so the stripes run on to about twice the
    // frame's width and the caller has to clip them. Width 180 with s = 12 gives n = 15: sixteen
    // stripes, the last from x = 360 to 372. s must be above zero, as the quotient is converted to
    // int.
    int n = static_cast<int>(size.width / s);
    for (int i = 0; i <= n; ++i) p.addRect({2 * i * s, 0, s, size.height});
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output = argc > 1 ? argv[1] : "graphics-sheet.png";
    double scale = argc > 2 ? std::stod(argv[2]) : 2;
    // Coordinates below stay in this 640 × 760 space whatever the scale.
    Canvas c = Canvas::ofSize({640, 760}, scale);
    // Painted before everything else: the white strokes and light grey captions need a dark
    // ground.
    c.fill(Path::rect({0, 0, 640, 760}), Color::rgb8(28, 28, 30));

    // Row 1: shapes.
    c.fill(Path::rect({20, 40, 80, 60}), Color::systemRed());
    c.fill(Path::roundedRect({120, 40, 80, 60}, 18), Color::systemBlue());
    // Same size and radius as the shape before it, so the two differ in nothing but the corner
    // style.
    c.fill(Path::roundedRect({220, 40, 80, 60}, 18, CornerStyle::continuous), Color::systemTeal());
    c.fill(Path::roundedRect({320, 40, 80, 60}, 18, CornerStyle::circular, RectCorner::topLeft | RectCorner::bottomRight),
           Color::systemOrange());
    c.fill(Path::ellipse({420, 40, 60, 60}), Color::systemYellow());
    Path pie;
    // Starting at the centre makes the outline a wedge: the arc is joined to this point and
    // closing the subpath leads back to it. Without it the shape would be cut off by a straight
    // chord.
    pie.moveTo({540, 70});
    // 1.5π is 270°, the top of the circle as y grows downwards. A share of 0.7 adds 252°, so the
    // arc ends at 522°, the same direction as 162°.
    pie.addArc({540, 70}, 30, Angle::radians(1.5 * std::numbers::pi), Angle::radians(1.5 * std::numbers::pi + 2 * std::numbers::pi * 0.7), false);
    pie.closeSubpath();
    c.fill(Path::ellipse({510, 40, 60, 60}), Color::white().opacity(0.2));
    c.fill(pie, Color::white());
    // The first pair is spelled out to fix the element type, const char* and int; the braced
    // entries after it are converted to that type.
    for (auto [text, x] : {std::pair{"rect", 20}, {"circular r18", 120}, {"continuous r18", 220}, {"two corners", 320},
                           {"ellipse", 420}, {"pie 0.7", 510}}) {
        label(c, text, x, 104);
    }

    // Row 2: strokes.
    Path tick;
    // The legs are 21.9 and 38.4 long, 60.4 together. Taken by length, the 0.7 below comes to
    // 42.2, a little over half way up the long leg.
    tick.addLines({{0, 15}, {16, 30}, {40, 0}});
    // The translation is for the tick alone; without the restore every later row would be shifted
    // by (30, 150).
    c.save();
    c.translate(30, 150);
    c.stroke(tick.trimmedPath(0, 0.7), Color::white(), {8, LineCap::round, LineJoin::round, 10, {}, 0});
    c.restore();
    Path line;
    line.addLines({{130, 165}, {300, 165}});
    // At a line width of 2 the round caps add 1 to each end of a dash, so the gaps look 2 shorter
    // than the pattern says.
    c.stroke(line, Color::white(), {2, LineCap::round, LineJoin::miter, 10, {14}, 0});
    c.stroke(Path::ellipse({330, 140, 52, 52}), Color::white(), {2, LineCap::round, LineJoin::miter, 10, {6}, 0});
    c.save();
    // Clipped before the translation, so the clip is given in sheet coordinates while the hatch
    // can keep its own origin at (0, 0). The clip cuts off the stripes that run past the bar.
    c.clip(Path::roundedRect({420, 140, 180, 54}, 8));
    c.fill(Path::rect({420, 140, 180, 54}), Color::systemGreen());
    c.translate(420, 140);
    // Turns the stripes about the middle of the 180 × 54 frame: (90, 27) is moved to the origin,
    // where the rotation leaves it in place, and then moved back.
    c.fill(hatch({180, 54}, 12).transformed(AffineTransform::translation(-90, -27)
                                                .concatenating(AffineTransform::rotation(Angle::degrees(45)))
                                                .concatenating(AffineTransform::translation(90, 27))),
           Color::white().opacity(0.3 * 0.5));
    c.restore();
    // Drawn after the restore, because the clip would cut away the outer half of this 2-wide
    // border.
    c.stroke(Path::roundedRect({420, 140, 180, 54}, 8), Color::white(), {2});
    label(c, "tick trim 0.7", 20, 200);
    label(c, "dash [14], round caps", 130, 200);
    label(c, "dash [6]", 330, 200);
    label(c, "hatched level bar", 420, 200);

    // Row 3: gradients.
    Gradient rainbow({Color::systemRed(), Color::systemYellow(), Color::systemGreen(), Color::systemBlue()});
    Rect g1{20, 240, 180, 60};
    // The rectangle is passed twice: it shapes the fill and it turns the unit points into sheet
    // positions, here the left edge at x = 20 and the right edge at x = 200.
    c.fill(Path::roundedRect(g1, 10), LinearGradient{rainbow, UnitPoint::leading(), UnitPoint::trailing()}.paint(g1));
    Rect g2{230, 230, 80, 80};
    // A full turn from the top back to the top, so the last stop, blue, meets the first, red, in a
    // hard seam there.
    c.fill(Path::ellipse(g2), AngularGradient{rainbow, UnitPoint::center(), Angle::degrees(-90), Angle::degrees(270)}.paint(g2));
    // A pose-overlay band: gradient from p1 to p2, nothing before p1.
    Path band;
    band.addLines({{350, 290}, {470, 240}});
    c.stroke(band, LinearGradientPaint{Gradient({Color::systemGreen(), Color::white()}), {350, 290}, {470, 240}, false, true},
             {21});
    // Centred on the band's first point: 338 + 12 = 350 and 278 + 12 = 290.
    c.fill(Path::ellipse({338, 278, 24, 24}), Color::white());
    c.stroke(Path::ellipse({338, 278, 24, 24}), Color::darkGray(), {1});
    Rect g4{510, 240, 110, 60};
    c.stroke(Path::roundedRect(g4, 12), LinearGradient{Gradient({Color::systemPink(), Color::systemBlue()}),
                                                       UnitPoint::leading(), UnitPoint::trailing()}.paint(g4), {2});
    label(c, "linear, 4 stops", 20, 310);
    label(c, "angular", 230, 314);
    label(c, "band + landmark", 350, 310);
    label(c, "gradient border", 510, 310);

    // Row 4: effects.
    c.save();
    // Set between save and restore, or the shapes that follow would cast a shadow too.
    c.setShadow(Shadow{Color::black().opacity(0.8), 8, {0, 4}});
    c.fill(Path::roundedRect({20, 350, 120, 60}, 12), Color::systemBlue());
    c.restore();
    c.fill(Path::rect({170, 350, 120, 60}), Color::systemOrange());
    // The layer keeps the hole to itself: destination-out erases the dark veil drawn inside it and
    // leaves the orange below whole. Without the layer the ellipse would be cut out of the sheet.
    // The veil ends up at 0.6 × 0.9 = 0.54 opacity. The blend mode is not set back by hand, so the
    // drawing after the layer relies on its end to bring back the earlier mode.
    c.beginTransparencyLayer(0.9);
    c.fill(Path::rect({170, 350, 120, 60}), Color::black().opacity(0.6));
    c.setBlendMode(BlendMode::destinationOut);
    c.fill(Path::ellipse({205, 355, 50, 50}), Color::black());
    c.endTransparencyLayer();
    c.fill(Path::rect({320, 350, 120, 60}), LinearGradient{rainbow, UnitPoint::leading(), UnitPoint::trailing()}.paint({320, 350, 120, 60}));
    c.drawText(TextLayout("blur", Font::title().bold()), {350, 362}, Color::white());
    // Works on pixels already there, so it has to follow the gradient and the word.
    c.blur({320, 350, 120, 60}, 8);
    // kIcon is a pointer, so sizeof would give the pointer's size; the length counted here leaves
    // out the closing null.
    auto icon = SvgImage::decode({reinterpret_cast<const std::uint8_t*>(kIcon), std::char_traits<char>::length(kIcon)});
    // Rendered at the sheet's scale, so that the bitmap is as fine as the pixels it is drawn on.
    c.drawTemplateImage(icon.render({48, 48}, scale), {470, 356, 48, 48}, Color::systemPink());
    icon.draw(c, {540, 350, 60, 60});
    label(c, "shadow r8", 20, 420);
    label(c, "destination-out hole", 170, 420);
    label(c, "backdrop blur", 320, 420);
    label(c, "template   SVG", 470, 420);

    // Row 5: text.
    double y = 450;
    for (auto [name, style] : {std::pair{"largeTitle", TextStyle::largeTitle}, {"title", TextStyle::title},
                               {"title2", TextStyle::title2}, {"title3", TextStyle::title3},
                               {"headline", TextStyle::headline}, {"body", TextStyle::body},
                               {"callout", TextStyle::callout}, {"caption", TextStyle::caption}}) {
        TextLayout t(std::string(name) + " " + std::to_string(static_cast<int>(Font::styleSize(style))) + " pt",
                     Font::style(style));
        c.drawText(t, {20, y}, Color::white());
        // Moves on by the measured height, as the styles differ in size and a fixed step would not
        // suit them all.
        y += t.size().height + 2;
    }
    TextLayout wrapped("Stand about two metres from the phone, facing it, with your arms slightly away from your body.",
                       Font::body().withWeight(FontWeight::medium), 260.0, TextAlignment::center);
    // The 260 wrapping width plus 10 of padding on each side; the height follows the number of
    // lines in the same way.
    Rect box{340, 460, 280, wrapped.size().height + 20};
    c.fill(Path::roundedRect(box, 14, CornerStyle::continuous), Color::white().opacity(0.12));
    c.drawText(wrapped, {box.minX() + 10, box.minY() + 10}, Color::white());
    label(c, "centred, wrapped at 260 pt: " + std::to_string(wrapped.lineCount()) + " lines", 340, box.maxY() + 4);

    // A JPEG round trip of the sheet so far, shown small, with its orientation.
    auto jpeg = JpegCodec::encode(c.makeBitmap(), 0.9, {ImageOrientation::upMirrored, std::nullopt});
    auto back = JpegCodec::decode(jpeg, scale);
    // Both copies are limited by height: 130 × 640 / 760 is 109.5 wide, under 160 as well as 110.
    // They come out equally large and differ in the filter alone.
    c.drawImage(back, {340, 620, 160, 130}, ImageFilter::bilinear, ContentMode::aspectFit);
    c.drawImage(back, {510, 620, 110, 130}, ImageFilter::fast, ContentMode::aspectFit);
    label(c, "JPEG q0.9 " + std::to_string(jpeg.size() / 1024) + " KiB: bilinear / fast", 340, 745);

    // A second snapshot, since the one that went through JPEG lacks the copies and their caption.
    c.makeBitmap().writePNG(output);
    // The refused calls are reported here only; the exit status stays 0 whatever their number.
    std::printf("%s (%d × %d px), %zu refused calls\n", output.c_str(), c.pixelWidth(), c.pixelHeight(), c.refusedCalls());
    return 0;
}
