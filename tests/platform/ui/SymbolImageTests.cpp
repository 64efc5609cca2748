#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "platform/ui/Image.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/support/TemporaryFolder.hpp"
#include "tests/support/memory/LargeAllocationsFail.hpp"

using namespace platform;

// Every system symbol the framework's screens name is in the framework bundle and draws as a
// template: in the foreground colour, stretched when resizable.
TEST(SymbolImages, EverySymbolTheScreensNameResolvesAndDrawsInTheForegroundColour) {
    for (const std::string name : {"play.circle", "camera"}) {
        SCOPED_TRACE(name);
        Image symbol = Image::systemName(name);
        ASSERT_TRUE(symbol.asset && symbol.asset->svg);
        EXPECT_EQ(symbol.mode, Image::RenderingMode::templateMode);
        EXPECT_GT(symbol.naturalSize().width, 0);
        EXPECT_EQ(symbol.naturalSize().width, symbol.naturalSize().height);

        TreeHost host(symbol.resizable().frame(100, 75).foregroundColor(Color{0, 0, 1, 1}), {100, 75}, 2);
        Bitmap b = host.render();
        int blue = 0, other = 0;
        for (int y = 0; y < b.pixelHeight(); ++y) {
            for (int x = 0; x < b.pixelWidth(); ++x) {
                Pixel p = b.pixel(x, y);
                if (p.alpha == 0) continue;
                (p.red == 0 && p.green == 0 && p.blue == 255 ? blue : other) += 1;
            }
        }
        EXPECT_GT(blue, 400);  // solid strokes, not just an outline of antialiasing
        EXPECT_EQ(other, 0);
    }
}

TEST(SymbolImages, AMissingImageDrawsNothingAndIsReportedOnce) {
    testing::internal::CaptureStderr();
    Image first("no_such_image"), second("no_such_image");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("\"no_such_image\""), std::string::npos) << log;
    EXPECT_EQ(log.find("\"no_such_image\""), log.rfind("\"no_such_image\"")) << log;

    TreeHost host(first.foregroundColor(Color::black()).frame(20, 20), {20, 20});
    EXPECT_EQ(first.naturalSize(), (Size{0, 0}));
    for (const auto& item : host.record().items()) EXPECT_NE(item.kind, DisplayItem::Kind::svg);
}

// A picture read while memory ran out is read again the next time it is asked for: running out says
// nothing of the file, which is not kept as broken.
TEST(SymbolImages, APictureReadWithoutMemoryIsReadAgainNextTime) {
    const ovrix::testing::TemporaryFolder temporary("ui-image-without-memory");
    const auto& folder = temporary.path();
    // A square, and a comment that makes the file larger than what can be had.
    std::ofstream(folder / "square.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">)"
                                        << "<!-- " << std::string(16 << 10, ' ') << " -->"
                                        << R"(<rect width="20" height="20"/></svg>)";
    const Bundle bundle(folder.string());
    {
        const ovrix::testing::LargeAllocationsFail outOfMemory(8 << 10);
        EXPECT_THROW(Image("square", bundle), std::bad_alloc);
    }
    const Image square("square", bundle);
    ASSERT_TRUE(square.asset && square.asset->svg);
    EXPECT_EQ(square.naturalSize(), (Size{20, 20}));
}
