#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/GraphicsError.hpp"
#include "platform/graphics/JpegCodec.hpp"
#include "PixelProbe.hpp"

using namespace platform;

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
}
