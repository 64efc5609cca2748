// Every way a capture can end other than on the completion sheet, one row each: what ends it, when,
// and what must hold afterwards. Each row is a test of its own (they run side by side).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "tests/apps/sample/ArchiveChecks.hpp"
#include "tests/apps/sample/CaptureRun.hpp"

using namespace ovrix;
using namespace ovrix::testing;
using S = CaptureSessionState;

extern char** environ;

namespace {

// The background pool at another size for as long as this lives.
class PoolSize {
public:
    explicit PoolSize(unsigned threads) : before_(platform::DispatchQueue::globalThreadCount()) {
        if (threads > 0) platform::DispatchQueue::setGlobalThreadCount(threads);
    }
    ~PoolSize() { platform::DispatchQueue::setGlobalThreadCount(before_); }
    PoolSize(const PoolSize&) = delete;
    PoolSize& operator=(const PoolSize&) = delete;

private:
    unsigned before_;
};

// Serves the main queue, without moving virtual time, until `done` holds; false when it never did
// (work on other threads that hangs). A safety net, not a measurement: 30 s is far beyond any ending.
bool serveUntil(platform::ManualClock& clock, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        clock.runUntilIdle();
        std::this_thread::yield();
    }
    return true;
}

// The sample host run as a person runs it, headless on the virtual clock, with its documents in a
// folder of the test's and what it prints (standard output and error) read line by line.
class SampleProcess {
public:
    SampleProcess(const std::vector<std::string>& arguments, const fs::path& documents) {
        std::vector<std::string> command = {OVRIX_SAMPLE_PROGRAM, "--fast", "--headless"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environment = {"OVRIX_DOCUMENTS_DIR=" + documents.string(), "OVRIX_AUDIO_OUTPUT=silent"};
        for (char** entry = environ; *entry; ++entry) {
            if (!std::string(*entry).starts_with("OVRIX_DOCUMENTS_DIR=")) environment.emplace_back(*entry);
        }
        // Everything the child needs is made before the fork: after it, only system calls.
        std::vector<char*> argv;
        for (auto& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(pipe[1], 1);
            ::dup2(pipe[1], 2);
            // A hang ends here rather than in the test's time-out.
            ::alarm(300);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(pipe[1]);
        output_ = pipe[0];
    }
    ~SampleProcess() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(output_);
    }
    SampleProcess(const SampleProcess&) = delete;
    SampleProcess& operator=(const SampleProcess&) = delete;

    // Reads until a line holding `text` has been printed; false when the program ended first.
    bool waitFor(const std::string& text) {
        while (printed_.find(text, searchedUpTo_) == std::string::npos) {
            if (!readSome()) return false;
        }
        searchedUpTo_ = printed_.find(text, searchedUpTo_) + text.size();
        return true;
    }
    void signal(int number) const { ::kill(pid_, number); }
    // Reads to the end and waits for the program: its exit status, or 128 + the signal that ended it.
    int finish() {
        while (readSome()) {
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string& printed() const { return printed_; }

private:
    bool readSome() {
        char buffer[4096];
        while (true) {
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n > 0) {
                printed_.append(buffer, static_cast<std::size_t>(n));
                return true;
            }
            if (n == 0 || errno != EINTR) return false;
        }
    }

    pid_t pid_ = -1;
    int output_ = -1;
    bool ended_ = false;
    std::string printed_;
    std::size_t searchedUpTo_ = 0;
};

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
    return count;
}

// A fresh documents folder, removed with everything in it afterwards.
class Documents {
public:
    Documents() {
        std::string pattern = (fs::temp_directory_path() / "ovrix-endings-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~Documents() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(path_)) out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    fs::path path_;
};

enum class Ending {
    // The flow's close lands in the very turn the capture moves on to processing: the cancellation
    // and the packing are queued together.
    closeRacingProcessing,
    // The process is killed (SIGKILL: nothing of it runs after), then the sample is run again.
    killedThenStartedAgain,
};

struct EndingCase {
    const char* name;
    Ending how;
    unsigned poolThreads = 0;  // 0: the pool as it is
};

const std::vector<EndingCase> kEndings = {
    {"close_racing_processing_pool_1", Ending::closeRacingProcessing, 1},
    {"close_racing_processing_pool_2", Ending::closeRacingProcessing, 2},
    {"close_racing_processing_pool_4", Ending::closeRacingProcessing, 4},
    {"killed_while_recording_then_started_again", Ending::killedThenStartedAgain},
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class Endings : public ::testing::TestWithParam<EndingCase> {};

// The capture driven as the pages drive it; the close is asked for from inside the change to
// processing, before the step's packing is queued behind it.
void closeRacingProcessing() {
    CaptureRun run("good-capture");
    std::optional<platform::Task<void>> closing;
    auto race = run.session->pub_state().sink([&](S state) {
        if (state == S::processing && !closing) closing = run.session->cancel();
    });
    run.runUntil(S::processing);
    ASSERT_TRUE(closing) << "the capture never reached processing";
    ASSERT_TRUE(serveUntil(run.clock(), [&] { return closing->isDone(); })) << "the close never ended";
    run.clock().runUntilIdle();
    race.cancel();

    // The recording being packed was finished and published before the return to idle; nothing else
    // of it is left.
    const auto url = run.session->recordingUrl.get();
    ASSERT_TRUE(url);
    const auto& states = run.driver->outcome().states;
    EXPECT_EQ(std::vector<S>(states.end() - 2, states.end()), (std::vector<S>{S::finished, S::idle}));
    EXPECT_EQ(run.documents(), std::vector<std::string>{fs::path(url->path()).filename()});
    expectArchiveOpensAndAgrees(url->path(), run.documentsPath() / "opened");

    // The session is free to go.
    const std::weak_ptr<CaptureSession> session = run.session;
    run.driver.reset();
    run.session.reset();
    EXPECT_TRUE(serveUntil(run.clock(), [&] { return session.expired(); }));
}

// What a killed capture left stays until the next start, which removes it and says so once.
void killedThenStartedAgain() {
    Documents documents;
    {
        SampleProcess killed({"--scene", "good-capture"}, documents.path());
        ASSERT_TRUE(killed.waitFor("countdown: 5")) << killed.printed();
        killed.signal(SIGKILL);
        EXPECT_EQ(killed.finish(), 128 + SIGKILL);
    }
    const auto left = documents.names();
    ASSERT_EQ(left.size(), 1u) << "the folder of frames";
    ASSERT_TRUE(left[0].starts_with("recording_") && fs::is_directory(documents.path() / left[0]));

    // Started again, and closed as soon as its capture has started.
    SampleProcess next({"--scene", "good-capture"}, documents.path());
    ASSERT_TRUE(next.waitFor("state: leveling")) << next.printed();
    next.signal(SIGKILL);
    next.finish();
    EXPECT_EQ(occurrences(next.printed(), "Removed what interrupted captures left in " + documents.path().string() +
                                              ": " + left[0] + "\n"),
              1u)
        << next.printed();
    EXPECT_FALSE(fs::exists(documents.path() / left[0]));
}

}  // namespace

TEST_P(Endings, EndCleanlyAndKeepWhatWasFinished) {
    const EndingCase& c = GetParam();
    PoolSize pool(c.poolThreads);
    switch (c.how) {
        case Ending::closeRacingProcessing: closeRacingProcessing(); break;
        case Ending::killedThenStartedAgain: killedThenStartedAgain(); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Capture, Endings, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });
