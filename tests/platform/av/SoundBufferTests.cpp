#include <gtest/gtest.h>

#include <filesystem>
#include <new>

#include "platform/av/SoundBuffer.hpp"
#include "tests/support/memory/MallocFails.hpp"

using namespace platform::av;
using ovrix::testing::MallocFails;

namespace {

const std::filesystem::path kSounds[] = {
    std::filesystem::path(OVRIX_FIXTURES_DIR) / "audio" / "tone-100ms.caf",
    std::filesystem::path(OVRIX_SOURCE_DIR) / "resources" / "Sounds" / "chime.caf",
};

// The C allocation of a load that libsndfile does not check: the list of the file's chunks, which it
// writes into at once (a crash of its own, out of our reach).
constexpr std::size_t kUncheckedByLibsndfile = 4;

}  // namespace

// libsndfile answers a malloc of its own that fails with an error of its own ("Internal malloc ()
// failed."): that is running out, never audio that cannot be read, which for a sound of the
// framework's own would abort. Each C allocation of a load fails in turn (ours through `new`
// included); a load that still returns holds the whole sound.
TEST(SoundBufferRunningOut, EachFailedMallocIsRunningOutNotAnUnreadableFile) {
    if (!MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    for (const auto& path : kSounds) {
        SCOPED_TRACE(path);
        const auto whole = SoundBuffer::load(path);
        ASSERT_TRUE(whole->complete());
        for (std::size_t n = 1;; ++n) {
            if (n == kUncheckedByLibsndfile) continue;
            SCOPED_TRACE("malloc " + std::to_string(n));
            std::shared_ptr<const SoundBuffer> loaded;
            bool ranOut = false;
            std::size_t failures = 0;
            {
                const auto outOfMemory = MallocFails::atRequest(n);
                try {
                    loaded = SoundBuffer::load(path);
                } catch (const std::bad_alloc&) {
                    ranOut = true;
                } catch (const platform::TypedError<SoundFileError>& error) {
                    ADD_FAILURE() << error.what();
                }
                failures = outOfMemory.failures();
            }
            if (loaded) {
                EXPECT_TRUE(loaded->complete());
                EXPECT_EQ(loaded->samples(), whole->samples());
            }
            if (failures == 0) {
                EXPECT_FALSE(ranOut);
                break;
            }
        }
    }
}
