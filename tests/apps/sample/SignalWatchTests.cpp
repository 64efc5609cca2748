#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <cstdlib>
#include <string>
#include <stdexcept>
#include <vector>

#include "apps/sample/SignalWatch.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "tests/apps/sample/SampleProgram.hpp"
#include "tests/support/SharedWithChildren.hpp"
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

// Whether `signal` waits to be taken by the process.
bool pending(int signal) {
    sigset_t set;
    sigpending(&set);
    return sigismember(&set, signal) == 1;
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

    // The block the watch posted is dropped with what was queued, as a virtual clock made as the scan
    // starts drops it, on the main thread, which turns on: the signal is taken when the flow asks.
    const Ended dropped = inAChild([] {
        ovrix::sample::SignalWatch watch;
        platform::RunLoop::main().adoptCurrentThread();
        ::kill(::getpid(), SIGTERM);
        while (!watch.received() || platform::RunLoop::main().pendingBlockCount() == 0) std::this_thread::yield();
        platform::RunLoop::main().discardPendingBlocks();
        std::atomic<bool> taken{false};
        bool flowMade = false;
        const auto end = std::chrono::steady_clock::now() + 4 * ovrix::sample::SignalWatch::kAnswerWithin;
        while (std::chrono::steady_clock::now() < end) {
            platform::RunLoop::main().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The flow, made past the watch's bound, takes it.
            if (!flowMade && std::chrono::steady_clock::now() > end - 2 * ovrix::sample::SignalWatch::kAnswerWithin) {
                watch.onSignal([&taken](int) { taken = true; });
                flowMade = true;
            }
        }
        return taken ? 0 : 5;
    });
    EXPECT_EQ(dropped.status, 0) << dropped.said;
    EXPECT_EQ(dropped.said, "");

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

// The last resort's line reaches the output in one write, so a line the main thread prints at the same
// moment (as it takes the first signal, say) cannot land inside it. Said on a socket that keeps each
// write apart, the first message is the whole line.
TEST(SignalWatch, TheLastResortsLineIsWrittenInOnePiece) {
    struct Case {
        const char* name;
        std::vector<int> signals;
        std::string said;
    };
    for (const Case& c : {
             Case{"a signal the main thread does not take", {SIGTERM},
                  "ovrix-sample: SIGTERM, and the program does not answer: it ends at once; the next start removes what the scan had "
                  "recorded\n"},
             Case{"a second signal", {SIGHUP, SIGINT},
                  "ovrix-sample: SIGINT after SIGHUP: the program ends at once; the next start removes what the scan had recorded\n"},
         }) {
        SCOPED_TRACE(c.name);
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
        const Ended ended = inAChild([&c, &pair] {
            ovrix::sample::SignalWatch watch;
            watch.sayOn(pair[1]);
            for (const int signal : c.signals) {
                ::kill(::getpid(), signal);
                while (pending(signal)) std::this_thread::yield();
            }
            // Never served, as behind a call that does not return.
            ::pause();
            return 4;
        });
        ::close(pair[1]);
        char message[512];
        const ssize_t size = ::recv(pair[0], message, sizeof message, MSG_DONTWAIT);
        ::close(pair[0]);
        EXPECT_EQ(ended.status, 128 + c.signals.back());
        EXPECT_EQ(std::string(message, static_cast<std::size_t>(std::max<ssize_t>(size, 0))), c.said);
    }
}

// Once the program has said how the scan ended, that line is the last word: with the status settled
// first, a teardown that holds up the main thread past the watch's bound (a window's on a display
// that stopped answering), a second signal meanwhile, a first one after the outcome, or one as the
// process exits once the watch has gone, ends the process with the status the outcome gave, and
// nothing is said of what the outcome settled. Not settled (the capture had not let go of what it
// recorded), the last resort still says what is left.
TEST(SignalWatch, OnceTheStatusIsSettledNoSignalChangesItOrSaysAnything) {
    struct Case {
        const char* name;
        int before;                 // a signal that came during the flow (0: none)
        std::optional<int> settle;  // the status settled; none: the last resort only
        bool watchGone;             // the watch's object is gone when the signal comes
        int after;                  // a signal after the outcome (0: none)
        int status;
        std::string said;
    };
    const std::string noAnswer =
        "ovrix-sample: SIGTERM, and the program does not answer: it ends at once; the next start removes what the scan had recorded\n";
    for (const Case& c : {
             Case{"a teardown that does not answer", SIGTERM, 128 + SIGTERM, false, 0, 128 + SIGTERM, ""},
             Case{"a second signal during the teardown", SIGTERM, 128 + SIGTERM, false, SIGINT, 128 + SIGTERM, ""},
             Case{"a first signal during the teardown", 0, 0, false, SIGTERM, 0, ""},
             Case{"a signal as the process exits", 0, 0, true, SIGTERM, 0, ""},
             Case{"a teardown that does not answer, what was recorded not dealt with", SIGTERM, std::nullopt, true, 0,
                  128 + SIGTERM, noAnswer},
         }) {
        SCOPED_TRACE(c.name);
        const Ended ended = inAChild([&c] {
            std::optional<ovrix::sample::SignalWatch> watch(std::in_place);
            platform::RunLoop::main().adoptCurrentThread();
            if (c.before != 0) {
                std::atomic<bool> taken{false};
                watch->onSignal([&taken](int) { taken = true; });
                ::kill(::getpid(), c.before);
                while (!taken) {
                    platform::RunLoop::main().drain();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                watch->onSignal(nullptr);
            }
            if (c.settle) {
                watch->settle(*c.settle);
            } else {
                watch->lastResortOnly();
            }
            if (c.watchGone) watch.reset();
            if (c.after != 0) ::kill(::getpid(), c.after);
            // The process exits at once when the watch has gone; otherwise the teardown, never done.
            if (c.watchGone && c.after != 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return c.status;
            }
            ::pause();
            return 4;
        });
        EXPECT_EQ(ended.status, c.status) << ended.said;
        EXPECT_EQ(ended.said, c.said);
    }
}

// Once the status is settled, the outcome is said before the process ends: a second signal that comes
// between the settling and the line (Ctrl-C pressed twice) ends the process once the line is written,
// with the settled status; so does one that comes after a first that came after the settling. A line
// that is never written (an output nobody takes) holds the process no longer than the watch's bound.
TEST(SignalWatch, ASecondSignalAsTheOutcomeIsSaidEndsTheProcessOnceItIsSaid) {
    struct Case {
        const char* name;
        int before;  // the signal the flow ended by (0: none)
        int status;
        std::vector<int> after;  // signals between the settling and the line
        bool said;               // the line is written
    };
    const std::string outcome = "Terminated before the scan finished (it was leveling): what it had recorded is removed.\n";
    for (const Case& c : {
             Case{"a second signal", SIGTERM, 128 + SIGTERM, {SIGINT}, true},
             Case{"a first and a second signal after an archive", 0, 0, {SIGTERM, SIGINT}, true},
             Case{"a second signal, and the line never written", SIGTERM, 128 + SIGTERM, {SIGINT}, false},
         }) {
        SCOPED_TRACE(c.name);
        const Ended ended = inAChild([&c, &outcome] {
            ovrix::sample::SignalWatch watch;
            platform::RunLoop::main().adoptCurrentThread();
            if (c.before != 0) {
                std::atomic<bool> taken{false};
                watch.onSignal([&taken](int) { taken = true; });
                ::kill(::getpid(), c.before);
                while (!taken) {
                    platform::RunLoop::main().drain();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                watch.onSignal(nullptr);
            }
            watch.settle(c.status);
            for (const int signal : c.after) {
                ::kill(::getpid(), signal);
                while (pending(signal)) std::this_thread::yield();
            }
            // Long enough for the watch to have ended the process, had it not waited for the line.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (c.said) {
                [[maybe_unused]] const auto written = ::write(2, outcome.data(), outcome.size());
                watch.outcomeSaid();
            }
            ::pause();
            return 4;
        });
        EXPECT_EQ(ended.status, c.status) << ended.said;
        EXPECT_EQ(ended.said, c.said ? outcome : "");
    }
}

namespace {

// A moment a child process marks and its parent reads: on the steady clock, which is the machine's.
class SharedMoment {
public:
    std::chrono::steady_clock::time_point mark() const {
        const auto now = std::chrono::steady_clock::now();
        at_->store(now.time_since_epoch().count());
        return now;
    }
    // Seconds from the mark to now; none when it was never marked.
    std::optional<double> secondsSince() const {
        const long long at = at_->load();
        if (at == 0) return std::nullopt;
        const std::chrono::steady_clock::time_point marked{std::chrono::steady_clock::duration(at)};
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - marked).count();
    }

private:
    ovrix::testing::SharedWithChildren<std::atomic<long long>> at_{0};
};

}  // namespace

// ThreadSanitizer's exit sleeps a second while other threads run (its atexit_sleep_ms), once the
// program has done.
#if defined(__SANITIZE_THREAD__)
constexpr double kSanitizersExit = 1.0;
#else
constexpr double kSanitizersExit = 0;
#endif

// Whatever the main thread does after an ending signal, the process has ended within the two seconds
// the program promises: a status settled late with its line never said (the main thread stuck until
// then, or turning and then held up by its teardown), or a line said while the last resort waits for
// it, which is then said. The last resort's own line, on an output that takes nothing, holds the
// process no longer. Each bound is a timer of the watch's, far from the two seconds: a wait that ran
// from the settling (1.2 s), or a look after it, would end past them, and a line not waited for would
// be missing.
TEST(SignalWatch, TheLastResortEndsTheProcessWithinTheSignalsTwoSeconds) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    struct Case {
        const char* name;
        bool turning;                     // the main thread serves its queue until it settles
        std::optional<double> settle;     // seconds after the signal; none: never settled
        std::optional<double> say;        // the outcome's line, seconds after the signal
        bool outputTakesNothing;          // the last resort says its line on a pipe nobody reads
        std::string said;
    };
    const std::string outcome = "Terminated before the scan finished (it was leveling): what it had recorded is removed.\n";
    for (const Case& c : {
             Case{"stuck, settled a second after the signal, its line never said", false, 1.0, std::nullopt, false, ""},
             Case{"turning, settled 1.4 s after the signal, its line never said", true, 1.4, std::nullopt, false, ""},
             Case{"stuck, settled a second after the signal, its line said as the last resort waits", false, 1.0, 1.4, false,
                  outcome},
             Case{"stuck, the last resort's line on an output that takes nothing", false, std::nullopt, std::nullopt, true, ""},
         }) {
        SCOPED_TRACE(c.name);
        SharedMoment signalled;
        const Ended ended = inAChild([&c, &outcome, &signalled] {
            ovrix::sample::SignalWatch watch;
            platform::RunLoop::main().adoptCurrentThread();
            if (c.outputTakesNothing) {
                int pipe[2];
                if (::pipe(pipe) != 0) return 3;
                ::fcntl(pipe[1], F_SETFL, O_NONBLOCK);
                const char full[4096] = {};
                while (::write(pipe[1], full, sizeof full) > 0) {
                }
                ::fcntl(pipe[1], F_SETFL, 0);
                watch.sayOn(pipe[1]);
            }
            const Clock::time_point signal = signalled.mark();
            ::kill(::getpid(), SIGTERM);
            const auto at = [signal](double seconds) {
                return signal + std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
            };
            if (c.settle) {
                while (Clock::now() < at(*c.settle)) {
                    if (c.turning) platform::RunLoop::main().drain();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                watch.settle(128 + SIGTERM);
            }
            if (c.say) {
                std::this_thread::sleep_until(at(*c.say));
                [[maybe_unused]] const auto written = ::write(2, outcome.data(), outcome.size());
                watch.outcomeSaid();
            }
            // Never served again, as behind a teardown that does not end.
            ::pause();
            return 4;
        });
        const std::optional<double> seconds = signalled.secondsSince();
        EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.said;
        EXPECT_EQ(ended.said, c.said);
        ASSERT_TRUE(seconds.has_value());
        EXPECT_LT(*seconds, 2.0 + kSanitizersExit) << "seconds from the signal to the end";
    }
}

namespace {

// A signal sent the moment the sample has said how the scan ended, or as it exits, by a library
// preloaded into it (so the moment is the program's own, not the test's guess); or a packing that
// never ends. Headless on the virtual clock.
struct LastWordCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* terminateAt;  // the test sends SIGTERM once the program has printed this; null: never
    std::vector<std::string> moment;  // the preloaded library's settings
    int status;
    const char* last;  // how the last line the program prints begins
    bool archive;      // the documents hold the archive, and nothing else; else nothing once started again
};

const std::vector<LastWordCase> kLastWords = {
    {"sigterm_once_the_archive_is_said", {"--scene", "good-capture"}, nullptr,
     {"OVRIX_AFTER_LINE=Archive: ", "OVRIX_SIGNAL_AFTER_LINE=SIGTERM"}, 0, "Archive: ", true},
    {"sighup_once_a_sigterms_outcome_is_said", {"--scene", "never-level"}, "state: leveling",
     {"OVRIX_AFTER_LINE=Terminated before", "OVRIX_SIGNAL_AFTER_LINE=SIGHUP"}, 128 + SIGTERM,
     "Terminated before the scan finished (it was leveling): what it had recorded is removed.", false},
    {"sigterm_as_the_program_exits", {"--scene", "good-capture"}, nullptr, {"OVRIX_SIGNAL_AT_EXIT=SIGTERM"}, 0, "Archive: ", true},
    // A second signal as the main thread ends the flow for the first: the last resort's line is the
    // last output, however long the process takes to end after it (held here until another thread has
    // printed, or two seconds): nothing the main thread prints meanwhile gets out.
    {"sigint_as_the_flow_ends_for_a_sigterm", {"--scene", "never-level"}, "state: leveling",
     {"OVRIX_AFTER_LINE=the host closes the flow", "OVRIX_SIGNAL_AFTER_LINE=SIGINT", "OVRIX_HOLD_AFTER_WRITE_OF=ovrix-sample: SIG"},
     128 + SIGINT, "ovrix-sample: SIGINT after SIGTERM: the program ends at once", false},
    // The capture cannot let go of a recording whose archive never gets its name: the outcome is not
    // the last word, and the teardown held after it ends by the last resort, which says what is left.
    {"sigterm_while_a_packing_never_ends", {"--scene", "good-capture"}, "state: processing",
     {"OVRIX_HOLD_RENAME_FROM=.partial", "OVRIX_AFTER_LINE=The capture had not let go", "OVRIX_HOLD_AFTER_LINE=1"}, 128 + SIGTERM,
     "ovrix-sample: SIGTERM, and the program does not answer: it ends at once; the next start removes what the scan had recorded",
     false},
};

void PrintTo(const LastWordCase& c, std::ostream* out) { *out << c.name; }

class LastWord : public ::testing::TestWithParam<LastWordCase> {};

}  // namespace

TEST_P(LastWord, ASignalAfterTheOutcomeChangesNoStatusAndAddsNoLine) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    using ovrix::testing::SampleProcess;
    const LastWordCase& c = GetParam();
    ovrix::testing::TemporaryFolder documents;
    std::vector<std::string> environment = {std::string("LD_PRELOAD=") + OVRIX_MOMENTS};
    environment.insert(environment.end(), c.moment.begin(), c.moment.end());
    SampleProcess sample(c.arguments, documents.path(), SampleProcess::Stage::headless, environment);
    if (c.terminateAt != nullptr) {
        ASSERT_TRUE(sample.waitFor(c.terminateAt)) << sample.printed();
        sample.signal(SIGTERM);
    }
    EXPECT_EQ(sample.finish(), c.status) << sample.printed();
    const std::string& printed = sample.printed();
    ASSERT_TRUE(printed.ends_with("\n")) << printed;
    const std::string lastLine = printed.substr(printed.rfind('\n', printed.size() - 2) + 1);
    EXPECT_TRUE(lastLine.starts_with(c.last)) << printed;
    // The last resort's line, when it is the last: said once.
    EXPECT_EQ(ovrix::testing::occurrences(printed, "ovrix-sample: SIG"), std::string(c.last).starts_with("ovrix-sample: SIG") ? 1u : 0u)
        << printed;
    const auto names = documents.names();
    if (c.archive) {
        ASSERT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
        EXPECT_TRUE(names[0].starts_with("recording_") && names[0].ends_with(".zip")) << names[0];
        return;
    }
    SampleProcess next({"--scene", "never-level", "--timeout", "1", "--quiet"}, documents.path());
    EXPECT_EQ(next.finish(), 1) << next.printed();
    EXPECT_TRUE(documents.names().empty()) << ::testing::PrintToString(documents.names());
}

INSTANTIATE_TEST_SUITE_P(SampleHost, LastWord, ::testing::ValuesIn(kLastWords),
                         [](const auto& info) { return std::string(info.param.name); });
