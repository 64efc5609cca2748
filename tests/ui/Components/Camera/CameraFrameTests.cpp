#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/combine/PassthroughSubject.hpp"
#include "platform/graphics/Canvas.hpp"
#include "tests/ui/Components/Overlays/OverlayTesting.hpp"
#include "ui/Components/Camera/CameraFrame.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

// A picture with transparent margins shows as drawing all of it would, at any scale and however the
// picture lands; a transparent one draws nothing at all.
TEST(CameraFrameView, DrawsOnlyWhereThePictureShowsWithTheSamePixels) {
    struct Case {
        Rect frame;
        double scale;
        int width, height;
    };
    const Case cases[] = {
        {{0, 0, 390, 844}, 3, 720, 1280},     // a camera frame: the fast filter
        {{3.3, 7.1, 201.7, 143.9}, 2, 300, 400},  // a small picture: smoothed
        {{0, 0, 320, 240}, 1, 720, 1280},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.scale);
        Canvas drawn(c.width, c.height, 1);
        drawn.fill(Path::ellipse({c.width * 0.3, c.height * 0.4, 9.3, 17.2}), Color::rgb8(250, 40, 10));
        drawn.fill(Path::rect({c.width * 0.62, c.height * 0.55, 1, 1}), Color::white());
        const Bitmap overlay = drawn.makeBitmap();

        PassthroughSubject<std::optional<Bitmap>> pictures;
        auto view = std::make_shared<CameraFrameView>();
        view->setFrame(c.frame);
        view->show(pictures);
        const Size window{400, 860};
        Canvas shown = Canvas::ofSize(window, c.scale);
        pictures.send(Bitmap::filled(c.width, c.height, Color::clear()));
        view->render(shown);
        pictures.send(overlay);
        view->render(shown);

        // The same picture drawn whole: a faint pixel in its corner (cut off by the fill) makes its
        // shown box all of it.
        std::vector<std::uint8_t> argb(overlay.data(), overlay.data() + overlay.bytesPerRow() * c.height);
        argb[3] = 1;
        const Bitmap marked = Bitmap::fromPremultipliedARGB(std::move(argb), c.width, c.height);
        Canvas whole = Canvas::ofSize(window, c.scale);
        whole.translate(c.frame.minX(), c.frame.minY());
        whole.clip(Path::rect({{0, 0}, c.frame.size}));
        whole.drawImage(marked, {{0, 0}, c.frame.size},
                        c.width * c.height > 500'000 ? ImageFilter::fast : ImageFilter::bilinear, ContentMode::aspectFill);
        const Bitmap a = shown.makeBitmap(), b = whole.makeBitmap();
        const std::size_t bytes = a.bytesPerRow() * static_cast<std::size_t>(a.pixelHeight());
        // Smoothed, the filter may round a level or two otherwise where every sample lies inside the picture.
        int largest = 0;
        for (std::size_t k = 0; k < bytes; ++k) largest = std::max(largest, std::abs(a.data()[k] - b.data()[k]));
        EXPECT_LE(largest, c.width * c.height > 500'000 ? 0 : 2);
        EXPECT_GT(std::count_if(a.data(), a.data() + bytes, [](std::uint8_t v) { return v != 0; }), 40);
    }
}

// An opaque picture fills the view whole, so what lies under it need not be drawn; a picture with
// transparent pixels, or none, lets it show.
TEST(CameraFrameView, IsOpaqueOnlyWhileShowingAnOpaquePicture) {
    PassthroughSubject<std::optional<Bitmap>> pictures;
    auto view = std::make_shared<CameraFrameView>();
    view->setFrame({0, 0, 390, 844});
    view->show(pictures);
    EXPECT_FALSE(view->isOpaque());
    pictures.send(Bitmap::filled(720, 1280, Color::rgb8(90, 80, 72)));
    EXPECT_TRUE(view->isOpaque());
    pictures.send(Bitmap::filled(720, 1280, Color::rgb8(90, 80, 72).opacity(0.8)));
    EXPECT_FALSE(view->isOpaque());
    pictures.send(Bitmap::filled(720, 1280, Color::rgb8(90, 80, 72)));
    pictures.send(std::nullopt);
    EXPECT_FALSE(view->isOpaque());
}
