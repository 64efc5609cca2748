// Every way a capture can end other than on the completion sheet, one row each: what ends it, when,
// and what must hold afterwards. Each row is a test of its own (they run side by side).

#include <gtest/gtest.h>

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

enum class Ending {
    // The flow's close lands in the very turn the capture moves on to processing: the cancellation
    // and the packing are queued together.
    closeRacingProcessing,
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

}  // namespace

TEST_P(Endings, EndCleanlyAndKeepWhatWasFinished) {
    const EndingCase& c = GetParam();
    PoolSize pool(c.poolThreads);
    switch (c.how) {
        case Ending::closeRacingProcessing: closeRacingProcessing(); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Capture, Endings, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });
