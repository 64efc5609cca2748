#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "platform/av/SoundBuffer.hpp"
#include "tests/support/SharedWithChildren.hpp"
#include "tests/support/memory/MallocFails.hpp"

using namespace platform::av;
using ovrix::testing::MallocFails;
using ovrix::testing::SharedWithChildren;

namespace {

const std::filesystem::path kSounds[] = {
    std::filesystem::path(OVRIX_FIXTURES_DIR) / "audio" / "tone-100ms.caf",
    std::filesystem::path(OVRIX_SOURCE_DIR) / "resources" / "Sounds" / "chime.caf",
};

// What a load with one failed request came to, told by the process that made it.
enum Outcome : int { whole = 0, ranOut = 1, unreadable = 2, notWhole = 3, crashed = -1 };

// Written by the loading process into memory it shares with the test's: it outlives a crash.
struct Report {
    std::array<const void*, 4096> callers{};  // where each request came from (none: it never came)
    const void* crashedAt = nullptr;           // the instruction a crash stopped at
};

Report* report = nullptr;

void noteCrash(int, siginfo_t*, void* context) {
    const auto& machine = static_cast<ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
    report->crashedAt = reinterpret_cast<const void*>(machine.gregs[REG_RIP]);
#elif defined(__aarch64__)
    report->crashedAt = reinterpret_cast<const void*>(machine.pc);
#else
    (void)machine;
#endif
    // Returning faults again, now ending the process as the crash would have.
}

// The loaded object (the program or a shared library) that holds `address`.
const void* objectOf(const void* address) {
    Dl_info info{};
    return address != nullptr && ::dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

// Loads `path` in a process of its own with its C allocation numbered `n` failing.
Outcome loadFailing(const std::filesystem::path& path, std::size_t n, const SoundBuffer& whole) {
    *report = Report{};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        struct sigaction crash {};
        crash.sa_sigaction = noteCrash;
        crash.sa_flags = SA_SIGINFO | SA_RESETHAND;
        ::sigaction(SIGSEGV, &crash, nullptr);
        Outcome outcome = Outcome::whole;
        std::shared_ptr<const SoundBuffer> loaded;
        {
            const auto outOfMemory = MallocFails::atRequest(n);
            outOfMemory.recordCallers(report->callers);
            try {
                loaded = SoundBuffer::load(path);
            } catch (const std::bad_alloc&) {
                outcome = Outcome::ranOut;
            } catch (const platform::TypedError<SoundFileError>& error) {
                std::fprintf(stderr, "%s\n", error.what());
                outcome = Outcome::unreadable;
            }
        }
        if (loaded && (!loaded->complete() || loaded->samples() != whole.samples())) outcome = Outcome::notWhole;
        ::_exit(outcome);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? static_cast<Outcome>(WEXITSTATUS(status)) : Outcome::crashed;
}

}  // namespace

// libsndfile answers a malloc of its own that fails with an error of its own ("Internal malloc ()
// failed."): that is running out, never audio that cannot be read, which for a sound of the
// framework's own would abort. Each C allocation of a load fails in turn (ours through `new`
// included), each in a process of its own; a load that still returns holds the whole sound. A few
// allocations libsndfile does not check (the list of a file's chunks, which it writes into at once):
// where its own request failed, a crash inside libsndfile is its own, out of our reach; any other
// crash is a fault.
TEST(SoundBufferRunningOut, EachFailedMallocIsRunningOutNotAnUnreadableFile) {
    if (!MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    const void* libsndfile = objectOf(reinterpret_cast<const void*>(&sf_open_fd));
    ASSERT_NE(libsndfile, nullptr);
    const SharedWithChildren<Report> shared;
    report = shared.get();
    for (const auto& path : kSounds) {
        SCOPED_TRACE(path);
        const auto whole = SoundBuffer::load(path);
        ASSERT_TRUE(whole->complete());
        std::size_t libsndfileRequests = 0;
        for (std::size_t n = 1;; ++n) {
            SCOPED_TRACE("malloc " + std::to_string(n));
            ASSERT_LE(n, report->callers.size());
            const Outcome outcome = loadFailing(path, n, *whole);
            // The load had fewer requests, and nothing failed: a whole sound, and no running out.
            if (report->callers[n - 1] == nullptr) {
                EXPECT_EQ(outcome, Outcome::whole) << "outcome " << outcome << " with nothing failing";
                break;
            }
            const bool libsndfiles = objectOf(report->callers[n - 1]) == libsndfile;
            if (libsndfiles) ++libsndfileRequests;
            if (outcome == Outcome::crashed) {
                EXPECT_TRUE(libsndfiles && objectOf(report->crashedAt) == libsndfile)
                    << "a crash at " << report->crashedAt << " after a request from " << report->callers[n - 1];
                continue;
            }
            EXPECT_TRUE(outcome == Outcome::whole || outcome == Outcome::ranOut) << "outcome " << outcome;
        }
        EXPECT_GT(libsndfileRequests, 0u) << "libsndfile's own allocations were not told apart";
    }
}
