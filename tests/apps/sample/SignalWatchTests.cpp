#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <cstdlib>
#include <string>
#include <stdexcept>
#include <vector>

#include "apps/sample/SignalWatch.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "tests/support/TimeLimits.hpp"

namespace {

// The descriptors this process has open.
std::vector<int> openDescriptors() {
    std::vector<int> out;
    DIR* folder = ::opendir("/proc/self/fd");
    for (dirent* entry; (entry = ::readdir(folder)) != nullptr;) {
        if (entry->d_name[0] != '.') out.push_back(std::atoi(entry->d_name));
    }
    const int own = ::dirfd(folder);
    ::closedir(folder);
    std::erase(out, own);
    return out;
}

bool blocked(int signal) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

}  // namespace

// With one descriptor left to the process, the watch gets its signalfd and not its pipe: the set-up
// fails, and what it had taken is given back.
TEST(SignalWatch, ASetUpThatFailsKeepsNoDescriptorAndBlocksNothing) {
    // Every descriptor below the lowest free one is open, so a limit just above it leaves one.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    const auto before = openDescriptors();
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit saved = limit;
    limit.rlim_cur = static_cast<rlim_t>(lowestFree) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);

    EXPECT_THROW(ovrix::sample::SignalWatch watch, std::runtime_error);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_EQ(openDescriptors(), before);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) EXPECT_FALSE(blocked(signal)) << signal;
}

namespace {

// Runs `body` in a child process of its own (a signal watch is the process's): how it ended, its
// exit status or 128 + the signal that ended it, and what it wrote on standard error.
struct Ended {
    int status = -1;
    std::string said;
};
template <class Body>
Ended inAChild(Body body) {
    int pipe[2];
    if (::pipe(pipe) != 0) return {};
    const unsigned limit = ovrix::testing::alarmSeconds(60);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], 2);
        // A child that never ends is ended here (SIGALRM, 142).
        ::alarm(limit);
        ::_exit(body());
    }
    ::close(pipe[1]);
    Ended ended;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) ended.said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return ended;
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ended;
}

}  // namespace

// The main thread never takes the signal (it waits on a display that does not answer, say): the
// signal ends the process as it ends one that does not take it, saying so. When the main thread turns,
// it takes the signal, and the program ends on its own terms however long its ending takes. A second
// signal ends the process at once.
TEST(SignalWatch, AnEndingSignalEndsTheProcessWhenTheMainThreadDoesNotTakeIt) {
    const Ended stuck = inAChild([] {
        ovrix::sample::SignalWatch watch;
        watch.onSignal([](int) { ::_exit(3); });
        ::kill(::getpid(), SIGTERM);
        // Never served: the main queue waits, as behind a call that does not return.
        ::pause();
        return 4;
    });
    EXPECT_EQ(stuck.status, 128 + SIGTERM) << stuck.said;
    EXPECT_EQ(stuck.said,
              "ovrix-sample: SIGTERM, and the program does not answer: it ends at once; the next start removes what the scan had "
              "recorded\n");

    const Ended turning = inAChild([] {
        ovrix::sample::SignalWatch watch;
        platform::RunLoop::main().adoptCurrentThread();
        std::atomic<bool> taken{false};
        watch.onSignal([&taken](int) { taken = true; });
        ::kill(::getpid(), SIGINT);
        // The flow's ending, served turn by turn for several times the watch's bound.
        const auto end = std::chrono::steady_clock::now() + 4 * ovrix::sample::SignalWatch::kAnswerWithin;
        while (std::chrono::steady_clock::now() < end) {
            platform::RunLoop::main().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return taken ? 0 : 5;
    });
    EXPECT_EQ(turning.status, 0) << turning.said;
    EXPECT_EQ(turning.said, "");

    const Ended twice = inAChild([] {
        ovrix::sample::SignalWatch watch;
        platform::RunLoop::main().adoptCurrentThread();
        watch.onSignal([](int) { ::kill(::getpid(), SIGINT); });
        ::kill(::getpid(), SIGHUP);
        while (true) {
            platform::RunLoop::main().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 6;
    });
    EXPECT_EQ(twice.status, 128 + SIGINT) << twice.said;
    EXPECT_EQ(twice.said,
              "ovrix-sample: SIGINT after SIGHUP: the program ends at once; the next start removes what the scan had recorded\n");
}

// Once the program has said how the scan ended, that line is the last word: a teardown that holds up
// the main thread past the watch's bound (a window's on a display that stopped answering), or a
// second signal meanwhile, ends the process with the status the outcome gave, and nothing is said
// of what the outcome settled.
TEST(SignalWatch, AfterTheOutcomeIsSaidTheLastResortSaysNothingAndKeepsItsStatus) {
    struct Case {
        const char* name;
        bool secondSignal;
    };
    for (const Case c : {Case{"a teardown that does not answer", false}, Case{"a second signal during the teardown", true}}) {
        SCOPED_TRACE(c.name);
        const Ended ended = inAChild([&c] {
            ovrix::sample::SignalWatch watch;
            platform::RunLoop::main().adoptCurrentThread();
            std::atomic<bool> taken{false};
            watch.onSignal([&taken](int) { taken = true; });
            ::kill(::getpid(), SIGTERM);
            while (!taken) {
                platform::RunLoop::main().drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            watch.onSignal(nullptr);
            watch.outcomeReported(128 + SIGTERM);
            if (c.secondSignal) ::kill(::getpid(), SIGINT);
            // The teardown, never done.
            ::pause();
            return 4;
        });
        EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.said;
        EXPECT_EQ(ended.said, "");
    }
}
