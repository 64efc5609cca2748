#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/GraphicsError.hpp"
#include "platform/graphics/JpegCodec.hpp"
#include "PixelProbe.hpp"
#include "tests/support/memory/MallocFails.hpp"

using namespace platform;
using ovrix::testing::MallocFails;

namespace {

// A frame with flat colour blocks, as BGRA rows.
std::vector<std::uint8_t> blocksFrame(int w, int h) {
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bgra[static_cast<std::size_t>(y * w + x) * 4];
            bool left = x < w / 2, top = y < h / 2;
            p[0] = left ? 200 : 30;   // B
            p[1] = top ? 60 : 180;    // G
            p[2] = left == top ? 240 : 20;  // R
            p[3] = 255;
        }
    }
    return bgra;
}

ExifDictionary cameraExif() {
    return {{ExifKey::exposureTime, 1.0 / 30},
            {ExifKey::fNumber, 2.2},
            {ExifKey::isoSpeedRatings, std::vector<double>{100}},
            {ExifKey::brightnessValue, -1.5},
            {ExifKey::exposureBiasValue, 0.0},
            {ExifKey::apertureValue, 2.27},
            {ExifKey::focalLength, 2.71},
            {ExifKey::lensModel, std::string("front camera 2.71mm f/2.2")}};
}

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
}

bool samePixels(const Bitmap& a, const Bitmap& b) {
    return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() &&
           std::equal(a.data(), a.data() + a.bytesPerRow() * a.pixelHeight(), b.data());
}

// What a thread's first call did with its k-th allocation failing, and what its next call did.
struct FirstCalls {
    std::size_t failures = 0;
    std::string during;  // "whole", "out of memory", or what else was thrown
    std::string after;
};

// Runs `call` (true when what it made is whole) twice on a thread of its own, whose codec has made
// nothing yet: the first time with the k-th allocation of 64 bytes or more failing.
FirstCalls onANewThread(std::size_t k, const std::function<bool()>& call) {
    struct Attempt {
        bool whole = false;
        std::exception_ptr error;
    };
    auto attempt = [&call] {
        Attempt made;
        try {
            made.whole = call();
        } catch (...) {
            made.error = std::current_exception();
        }
        return made;
    };
    auto said = [](const Attempt& made) -> std::string {
        if (!made.error) return made.whole ? "whole" : "spoilt";
        try {
            std::rethrow_exception(made.error);
        } catch (const std::bad_alloc&) {
            return "out of memory";
        } catch (const std::exception& error) {
            return error.what();
        }
    };
    Attempt during, after;
    FirstCalls calls;
    std::thread([&] {
        {
            // glibc ends the process when the 32 bytes that register the codec's destructor on the
            // thread cannot be had: requests that small are left alone.
            const auto outOfMemory = MallocFails::atRequest(k, 64);
            during = attempt();
            calls.failures = outOfMemory.failures();
        }
        after = attempt();
    }).join();
    calls.during = said(during);
    calls.after = said(after);
    return calls;
}

}  // namespace

TEST(JpegCodec, RoundTripStaysCloseToTheSource) {
    auto frame = blocksFrame(64, 48);
    auto bytes = JpegCodec::encodeBGRA(frame.data(), 64, 48, 64 * 4, 0.9);
    auto image = JpegCodec::decode(bytes);
    ASSERT_EQ(image.pixelWidth(), 64);
    ASSERT_EQ(image.pixelHeight(), 48);
    EXPECT_TRUE(image.isOpaque());
    EXPECT_TRUE(pixelNear(image, 10, 10, Pixel{240, 60, 200, 255}, 8));
    EXPECT_TRUE(pixelNear(image, 50, 10, Pixel{20, 60, 30, 255}, 8));
    EXPECT_TRUE(pixelNear(image, 50, 40, Pixel{240, 180, 30, 255}, 8));
    // A lower quality gives a smaller file; the pixels are never mirrored by the orientation tag.
    auto bitmap = Bitmap::fromBGRA(frame.data(), 64, 48, 64 * 4);
    EXPECT_LT(JpegCodec::encode(bitmap, 0.1).size(), JpegCodec::encode(bitmap, 0.9).size());
    auto mirrored = JpegCodec::decode(JpegCodec::encode(bitmap, 0.9, {ImageOrientation::upMirrored, std::nullopt}));
    EXPECT_TRUE(pixelNear(mirrored, 10, 10, Pixel{240, 60, 200, 255}, 8));
}

TEST(JpegCodec, CarriesOrientationAndTheExifValuesWritten) {
    auto frame = blocksFrame(32, 32);
    auto bytes = JpegCodec::encodeBGRA(frame.data(), 32, 32, 32 * 4, 0.9, {ImageOrientation::upMirrored, cameraExif()});
    auto metadata = JpegCodec::readMetadata(bytes);
    EXPECT_EQ(metadata.orientation, ImageOrientation::upMirrored);
    ASSERT_TRUE(metadata.exif);
    const auto& exif = *metadata.exif;
    auto number = [&](const char* key) { return std::get<double>(exif.at(key)); };
    EXPECT_DOUBLE_EQ(number(ExifKey::exposureTime), 1.0 / 30);
    EXPECT_DOUBLE_EQ(number(ExifKey::fNumber), 2.2);
    EXPECT_DOUBLE_EQ(number(ExifKey::brightnessValue), -1.5);
    EXPECT_DOUBLE_EQ(number(ExifKey::exposureBiasValue), 0.0);
    EXPECT_NEAR(number(ExifKey::apertureValue), 2.27, 1e-9);
    EXPECT_EQ(std::get<std::vector<double>>(exif.at(ExifKey::isoSpeedRatings)), std::vector<double>{100});
    EXPECT_EQ(std::get<std::string>(exif.at(ExifKey::lensModel)), "front camera 2.71mm f/2.2");
    EXPECT_EQ(JpegCodec::decode(bytes).pixelWidth(), 32);
}

TEST(JpegCodec, AnIndependentReaderSeesTheSameTags) {
    auto frame = blocksFrame(32, 32);
    auto bytes = JpegCodec::encodeBGRA(frame.data(), 32, 32, 32 * 4, 0.9, {ImageOrientation::upMirrored, cameraExif()});
    auto path = std::filesystem::temp_directory_path() / ("graphics-exif-" + std::to_string(getpid()) + ".jpeg");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    std::string out = run("python3 " OVRIX_FIXTURES_DIR "/graphics/read_exif.py " + path.string());
    std::filesystem::remove(path);
    for (const char* line : {"0 0112 2\n", "exif 829a 1/30\n", "exif 829d 11/5\n", "exif 8827 100\n",
                             "exif 9203 -3/2\n", "exif 9204 0/1\n", "exif 9000 30323332\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << " not in:\n" << out;
    }
}

TEST(JpegCodec, SkipsValuesThatCannotBeStoredAndRejectsBadInput) {
    ExifDictionary odd = {{ExifKey::exposureTime, std::nan("")},
                          {ExifKey::isoSpeedRatings, std::string("100")},  // wrong kind
                          {ExifKey::flash, -1.0},
                          {"MadeUpKey", 1.0},
                          {ExifKey::focalLength, 4.0}};
    auto frame = blocksFrame(16, 16);
    auto metadata = JpegCodec::readMetadata(JpegCodec::encodeBGRA(frame.data(), 16, 16, 64, 0.9, {std::nullopt, odd}));
    EXPECT_FALSE(metadata.orientation);
    ASSERT_TRUE(metadata.exif);
    EXPECT_EQ(metadata.exif->size(), 1u);
    EXPECT_DOUBLE_EQ(std::get<double>(metadata.exif->at(ExifKey::focalLength)), 4.0);
    EXPECT_EQ(JpegCodec::readMetadata(JpegCodec::encodeBGRA(frame.data(), 16, 16, 64, 0.9)), JpegMetadata{});

    EXPECT_THROW(JpegCodec::encodeBGRA(frame.data(), 16, 16, 64, std::nan("")), TypedError<GraphicsError>);
    EXPECT_THROW(JpegCodec::encode(Bitmap(), 0.9), TypedError<GraphicsError>);
    std::vector<std::uint8_t> junk = {0xFF, 0xD8, 0x00, 0x01};
    EXPECT_THROW(JpegCodec::decode(junk), TypedError<GraphicsError>);
    EXPECT_EQ(JpegCodec::readMetadata(junk), JpegMetadata{});
    // A header libjpeg-turbo gave up on half way (a sample precision it does not know) leaves nothing
    // behind for the thread's next picture.
    const auto good = JpegCodec::encodeBGRA(frame.data(), 16, 16, 64, 0.9);
    auto unknownPrecision = good;
    const std::vector<std::uint8_t> startOfFrame = {0xFF, 0xC0};
    const auto frameHeader =
        std::search(unknownPrecision.begin(), unknownPrecision.end(), startOfFrame.begin(), startOfFrame.end());
    ASSERT_NE(frameHeader, unknownPrecision.end());
    frameHeader[4] = 7;
    EXPECT_THROW(JpegCodec::decode(unknownPrecision), TypedError<GraphicsError>);
    EXPECT_EQ(JpegCodec::decode(good).pixelWidth(), 16);
}

// Each allocation of a thread's first encoding or decoding fails in turn, libjpeg-turbo's making of
// its handle included: the call gives its whole result or throws std::bad_alloc, never a broken
// picture or an encoding error, and the thread's next call makes what it lacks and succeeds.
TEST(JpegCodec, RunningOutIsThrownAndTheThreadsNextCallMakesItsCodecAgain) {
    if (!MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    const auto frame = blocksFrame(64, 48);
    const JpegMetadata metadata{ImageOrientation::upMirrored, cameraExif()};
    const auto jpeg = JpegCodec::encodeBGRA(frame.data(), 64, 48, 64 * 4, 0.9, metadata);
    const Bitmap decoded = JpegCodec::decode(jpeg);
    struct Case {
        const char* name;
        std::function<bool()> call;
    };
    const std::vector<Case> cases = {
        {"encoding", [&] { return JpegCodec::encodeBGRA(frame.data(), 64, 48, 64 * 4, 0.9, metadata) == jpeg; }},
        {"decoding", [&] { return samePixels(JpegCodec::decode(jpeg), decoded); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t thrown = 0;
        for (std::size_t k = 1;; ++k) {
            SCOPED_TRACE(k);
            const FirstCalls calls = onANewThread(k, c.call);
            EXPECT_TRUE(calls.during == "whole" || calls.during == "out of memory") << calls.during;
            EXPECT_EQ(calls.after, "whole");
            thrown += calls.during == "out of memory";
            if (calls.failures == 0) break;
        }
        EXPECT_GT(thrown, 2u);
    }
}
