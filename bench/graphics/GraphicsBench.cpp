// The per-frame costs of the capture: encoding a 720 × 1280 camera frame as JPEG with EXIF, and drawing
// it scaled into a phone-sized canvas with each filter, and template SVG images drawn each frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/JpegCodec.hpp"
#include "platform/graphics/SvgImage.hpp"

using namespace platform;

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// A camera-like frame: smooth shading with some fine texture, opaque BGRA.
const std::vector<std::uint8_t>& cameraFrame() {
    static const std::vector<std::uint8_t> frame = [] {
        std::vector<std::uint8_t> bgra(static_cast<std::size_t>(kWidth) * kHeight * 4);
        std::uint32_t noise = 12345;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                noise = noise * 1664525u + 1013904223u;
                int grain = static_cast<int>(noise >> 28) - 8;
                double shade = 0.5 + 0.4 * std::sin(x * 0.01) * std::cos(y * 0.007);
                std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                p[0] = static_cast<std::uint8_t>(std::clamp(shade * 180 + grain, 0.0, 255.0));
                p[1] = static_cast<std::uint8_t>(std::clamp(shade * 200 + grain, 0.0, 255.0));
                p[2] = static_cast<std::uint8_t>(std::clamp(shade * 230 + grain, 0.0, 255.0));
                p[3] = 255;
            }
        }
        return bgra;
    }();
    return frame;
}

JpegMetadata frameMetadata() {
    return {ImageOrientation::upMirrored,
            ExifDictionary{{ExifKey::exposureTime, 1.0 / 30},
                           {ExifKey::fNumber, 2.2},
                           {ExifKey::isoSpeedRatings, std::vector<double>{100}},
                           {ExifKey::brightnessValue, 3.1},
                           {ExifKey::exposureBiasValue, 0.0},
                           {ExifKey::apertureValue, 2.27},
                           {ExifKey::focalLength, 2.71}}};
}

void BM_JpegEncodeWithExif(benchmark::State& state) {
    auto frame = Bitmap::fromBGRA(cameraFrame().data(), kWidth, kHeight, kWidth * 4);
    auto metadata = frameMetadata();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto jpeg = JpegCodec::encode(frame, 0.9, metadata);
        bytes = jpeg.size();
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.counters["jpeg_KiB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_JpegEncodeWithExif)->Unit(benchmark::kMillisecond);

void BM_JpegEncodeFromCameraBuffer(benchmark::State& state) {
    auto metadata = frameMetadata();
    for (auto _ : state) {
        auto jpeg = JpegCodec::encodeBGRA(cameraFrame().data(), kWidth, kHeight, kWidth * 4, 0.9, metadata);
        benchmark::DoNotOptimize(jpeg.data());
    }
}
BENCHMARK(BM_JpegEncodeFromCameraBuffer)->Unit(benchmark::kMillisecond);

void BM_DrawScaledFrame(benchmark::State& state) {
    auto filter = state.range(0) == 0 ? ImageFilter::fast : ImageFilter::bilinear;
    state.SetLabel(filter == ImageFilter::fast ? "fast" : "bilinear");
    auto frame = Bitmap::fromBGRA(cameraFrame().data(), kWidth, kHeight, kWidth * 4);
    Canvas canvas(1170, 2532, 3);  // 390 × 844 points
    for (auto _ : state) {
        // Held, as an opaque picture over the whole canvas is, then needed: drawn.
        canvas.drawImage(frame, {0, 0, 390, 844}, filter, ContentMode::aspectFill);
        canvas.setHoldsCovers(false);
        canvas.setHoldsCovers(true);
    }
}
BENCHMARK(BM_DrawScaledFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A full-width rounded button with a drop shadow on a phone-sized canvas, as the view renderer draws
// it: the shadow's layer clipped to the button plus a margin. Argument: the shadow's radius in points.
void BM_ButtonDropShadow(benchmark::State& state) {
    const double radius = static_cast<double>(state.range(0));
    Canvas canvas(1170, 2532, 3);
    const Rect button{16, 760, 358, 50};
    const double margin = 2 * radius + 8;
    for (auto _ : state) {
        canvas.save();
        canvas.clip(Path::rect(button.insetBy(-margin, -margin)));
        canvas.setShadow(Shadow{Color::black().opacity(0.3), radius, {}});
        canvas.beginTransparencyLayer();
        canvas.fill(Path::roundedRect(button, 12), Color{0, 0.48, 1, 1});
        canvas.endTransparencyLayer();
        canvas.restore();
    }
}
BENCHMARK(BM_ButtonDropShadow)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

// The recording card's illustration (165 × 393 points, padded by 16) turned about the vertical axis
// with perspective 1, on a phone-sized canvas at scale 3. Argument: the angle in degrees (0 draws
// the picture straight, without strips).
void BM_TurnedIllustration(benchmark::State& state) {
    const double degrees = static_cast<double>(state.range(0));
    Canvas canvas(1170, 2532, 3);
    const Rect padded{96.5, 180, 197, 425};
    const Point centre{padded.midX(), padded.midY()};
    auto projection = ProjectiveTransform::rotation3D(Angle::degrees(degrees), {0, 1, 0}, centre, 0, padded.height());
    auto figure = [&](Canvas& c) {
        c.fill(Path::ellipse({centre.x - 30, 200, 60, 70}), Color{0.1, 0.1, 0.1, 1});
        c.fill(Path::roundedRect({centre.x - 55, 280, 110, 170}, 30), Color{0.1, 0.1, 0.1, 1});
        c.fill(Path::roundedRect({centre.x - 50, 455, 40, 130}, 18), Color{0.1, 0.1, 0.1, 1});
        c.fill(Path::roundedRect({centre.x + 10, 455, 40, 130}, 18), Color{0.1, 0.1, 0.1, 1});
    };
    for (auto _ : state) canvas.drawProjected(figure, projection, padded.insetBy(-8, -8));
}
BENCHMARK(BM_TurnedIllustration)->Arg(0)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);

}  // namespace

// A template SVG as the view renderer draws it every frame: its mask at the canvas's scale, then tinted.
// A 24-point icon, and the 180 × 370-point body illustration; still, moving a third of a point a frame
// (a whole pixel at 3×), or moving 0.37 point a frame (a card sliding in, a page turning: its samples
// fall between the picture's pixels).
void BM_TemplateSvgEachFrame(benchmark::State& state) {
    const SvgImage svg = SvgImage::load(std::string(OVRIX_ICONS_DIR) + (state.range(0) == 0 ? "/phone.svg" : "/body.svg"));
    const Size size = svg.intrinsicSize();
    const double step = state.range(1) == 0 ? 0 : state.range(1) == 1 ? 1.0 / 3 : 0.37;
    state.SetLabel(std::string(state.range(0) == 0 ? "icon" : "illustration") +
                   (step == 0 ? ", still" : state.range(1) == 1 ? ", moving by whole pixels" : ", moving by fractions of a pixel"));
    Canvas canvas(1170, 2532, 3);
    double y = 300;
    for (auto _ : state) {
        canvas.drawTemplateImage(svg.render(size, 3), {50, y, size.width, size.height}, Color::rgb8(20, 120, 220));
        if (step > 0) y = y < 400 ? y + step : 300;
    }
}
BENCHMARK(BM_TemplateSvgEachFrame)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
