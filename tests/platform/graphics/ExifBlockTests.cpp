// libexif out of memory: each allocation of building or reading a block fails in turn, and each
// time the block is whole or std::bad_alloc is thrown, never a crash or a block short of an entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "platform/graphics/ExifBlock.hpp"
#include "tests/support/memory/MallocFails.hpp"

using namespace platform;
using ovrix::testing::MallocFails;

namespace {

const JpegMetadata kFrameMetadata{
    ImageOrientation::upMirrored,
    ExifDictionary{{ExifKey::exposureTime, 1.0 / 30},
                   {ExifKey::fNumber, 2.2},
                   {ExifKey::isoSpeedRatings, std::vector<double>{100}},
                   {ExifKey::brightnessValue, -1.5},
                   {ExifKey::subjectArea, std::vector<double>{10, 20, 30, 40}},
                   {ExifKey::pixelXDimension, 720.0},
                   {ExifKey::lensModel, std::string("front camera 2.71mm f/2.2")}}};

// A JPEG stream holding nothing but the block: what the reader looks into.
std::vector<std::uint8_t> jpegWith(const std::vector<std::uint8_t>& block) {
    const std::size_t segment = block.size() + 2;
    std::vector<std::uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE1, static_cast<std::uint8_t>(segment >> 8),
                                   static_cast<std::uint8_t>(segment & 0xFF)};
    jpeg.insert(jpeg.end(), block.begin(), block.end());
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

// Runs `work` with each allocation it makes failing in turn, until it makes one without failing;
// gives how many times it threw std::bad_alloc. `work` checks what it made when it did not throw.
template <class Work>
std::size_t eachAllocationFailing(Work work) {
    std::size_t thrown = 0;
    for (std::size_t k = 1;; ++k) {
        SCOPED_TRACE(k);
        try {
            const auto outOfMemory = MallocFails::atRequest(k);
            work();
            if (outOfMemory.failures() == 0) return thrown;
        } catch (const std::bad_alloc&) {
            ++thrown;
        }
    }
}

}  // namespace

TEST(ExifBlock, ABlockBuiltWithoutMemoryIsWholeOrThrown) {
    if (!MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    const std::vector<std::uint8_t> whole = ExifBlock::build(kFrameMetadata);
    ASSERT_FALSE(whole.empty());
    const std::size_t thrown = eachAllocationFailing([&] { EXPECT_EQ(ExifBlock::build(kFrameMetadata), whole); });
    EXPECT_GT(thrown, 10u);
}

TEST(ExifBlock, ABlockReadWithoutMemoryIsWholeOrThrown) {
    if (!MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    const std::vector<std::uint8_t> jpeg = jpegWith(ExifBlock::build(kFrameMetadata));
    ASSERT_EQ(ExifBlock::read(jpeg), kFrameMetadata);
    const std::size_t thrown = eachAllocationFailing([&] { EXPECT_EQ(ExifBlock::read(jpeg), kFrameMetadata); });
    EXPECT_GT(thrown, 10u);
}
