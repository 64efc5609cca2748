#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "platform/graphics/SvgImage.hpp"
#include "platform/ui/DisplayListTree.hpp"
#include "platform/ui/KeptGroups.hpp"
#include "platform/ui/Renderer.hpp"
#include "tests/support/memory/MallocFails.hpp"

using namespace platform;

namespace {

const PixelRect kBounds{0, 0, 400, 300};

// A group holding one fill of `color`.
std::vector<DisplayItem> group(const Color& color) {
    DisplayItem push;
    push.kind = DisplayItem::Kind::pushLayer;
    DisplayItem fill;
    fill.kind = DisplayItem::Kind::fill;
    fill.path = Path::rect({10, 10, 100, 80});
    fill.paint = color;
    DisplayItem pop;
    return {push, fill, pop};
}

KeptGroups::Use use(KeptGroups& kept, const std::vector<DisplayItem>& items, const AffineTransform& toPixels = AffineTransform::scale(2, 2)) {
    DisplayListTree tree(items);
    return kept.use(tree, 0, toPixels, 2, kBounds);
}

}  // namespace

// Only a group drawn alike two frames running is kept: one changing every frame (an animation)
// never is, and the picture of the same group drawn on other pixels is not used for it.
TEST(KeptGroups, AGroupIsKeptTheSecondFrameRunningItIsDrawnAlike) {
    KeptGroups kept;
    for (int frame = 0; frame < 5; ++frame) {
        kept.beginFrame();
        EXPECT_EQ(use(kept, group(Color::gray(frame / 10.0))).picture, nullptr);
    }
    EXPECT_EQ(kept.keptCount(), 0u);

    kept.beginFrame();
    EXPECT_EQ(use(kept, group(Color::black())).picture, nullptr);
    kept.beginFrame();
    const KeptGroups::Use fresh = use(kept, group(Color::black()));
    ASSERT_NE(fresh.picture, nullptr);
    EXPECT_TRUE(fresh.fresh);
    EXPECT_EQ(fresh.picture->pixelWidth(), 400);
    kept.beginFrame();
    const KeptGroups::Use again = use(kept, group(Color::black()));
    EXPECT_EQ(again.picture, fresh.picture);
    EXPECT_FALSE(again.fresh);
    EXPECT_EQ(use(kept, group(Color::black()), AffineTransform::scale(2, 2).translatedBy(1, 0)).picture, nullptr);
    // A frame without it: let go.
    kept.beginFrame();
    kept.beginFrame();
    EXPECT_EQ(kept.keptCount(), 0u);
}

// No more than a few pictures are kept: a new one takes the place of the one used longest ago.
TEST(KeptGroups, TheOneUsedLongestAgoMakesWay) {
    static_assert(KeptGroups::kMostKept == 4);
    std::vector<std::vector<DisplayItem>> groups;
    for (int k = 0; k < 5; ++k) groups.push_back(group(Color::gray(k / 10.0)));
    KeptGroups kept;
    kept.beginFrame();
    for (const auto& g : groups) use(kept, g);
    kept.beginFrame();
    std::vector<Canvas*> pictures;
    for (int k = 0; k < 4; ++k) pictures.push_back(use(kept, groups[k]).picture);
    EXPECT_EQ(kept.keptCount(), 4u);
    kept.beginFrame();
    for (int k : {1, 2, 3, 0}) EXPECT_EQ(use(kept, groups[k]).picture, pictures[k]);
    use(kept, groups[4]);  // seen again after a frame without it
    kept.beginFrame();
    for (int k : {0, 2, 3}) EXPECT_EQ(use(kept, groups[k]).picture, pictures[k]);
    EXPECT_TRUE(use(kept, groups[4]).fresh);  // kept in place of the first, used longest ago
    EXPECT_EQ(kept.keptCount(), 4u);
    EXPECT_EQ(use(kept, groups[1]).picture, nullptr);
}

// A kept picture whose drawing ran out (a large allocation inside it failed) is let go, not
// composited as drawn: the frames after draw the group whole, then keep it again.
TEST(KeptGroups, APictureWhoseDrawingRanOutIsLetGo) {
    if (!ovrix::testing::MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    // An illustration librsvg draws through a surface of its own (its group's opacity).
    constexpr std::string_view document = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="150" height="120">
        <g opacity="0.5"><rect width="150" height="120" fill="#0000ff"/></g></svg>)svg";
    const SvgImage drawing = SvgImage::decode({reinterpret_cast<const std::uint8_t*>(document.data()), document.size()});
    DisplayList list;
    DisplayListBuilder builder(list);
    builder.pushLayer(0.8);
    builder.fill(Path::rect({10, 10, 180, 130}), Color{1, 0, 0, 1});
    builder.svg(drawing, {20, 15, 150, 120});
    builder.pop();
    const auto frame = [&](Renderer& renderer, Canvas& canvas) { renderer.render(list, canvas); };
    const auto pixelsOf = [](const Canvas& canvas) {
        const Bitmap b = canvas.makeBitmap();
        return std::vector<std::uint8_t>(b.data(), b.data() + b.bytesPerRow() * b.pixelHeight());
    };
    const auto drawnWhole = [&](Renderer& renderer) {
        Canvas canvas = Canvas::ofSize({200, 150}, 2);
        frame(renderer, canvas);
        return pixelsOf(canvas);
    };
    Renderer fresh;
    const auto whole = drawnWhole(fresh);
    std::size_t thrown = 0;
    for (std::size_t k = 1;; ++k) {
        SCOPED_TRACE(k);
        Renderer renderer;
        drawnWhole(renderer);  // seen once: kept from the next frame on
        Canvas canvas = Canvas::ofSize({200, 150}, 2);
        bool failed = false;
        try {
            const auto outOfMemory = ovrix::testing::MallocFails::atRequest(k, 64 << 10);
            frame(renderer, canvas);
            failed = outOfMemory.failures() > 0;
        } catch (const std::bad_alloc&) {
            failed = true;
            ++thrown;
        }
        if (!failed) break;
        EXPECT_EQ(drawnWhole(renderer), whole);
        EXPECT_EQ(drawnWhole(renderer), whole);
        EXPECT_EQ(renderer.keptGroups().keptCount(), 1u);
    }
    EXPECT_GE(thrown, 2u);  // the kept picture, and the illustration's surface inside it
}
