#include <gtest/gtest.h>
#include <stdlib.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/CameraKit/FileManagement/CameraInfo.hpp"
#include "core/CameraKit/Posing/Detection/PoseMetadata.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/graphics/JpegCodec.hpp"
#include "tests/apps/sample/ArchiveChecks.hpp"
#include "tests/apps/sample/CaptureRun.hpp"
#include "tests/support/TimeLimits.hpp"

using namespace ovrix;
using namespace ovrix::testing;
using S = CaptureSessionState;

namespace {

// Watches a folder, and the folders that appear in it, for as long as it lives. Every item is looked
// at whenever it is created, written, renamed into place or has its attributes changed; an item that
// group or others could read, write or enter at such a moment is noted.
class PermissionWatch {
public:
    explicit PermissionWatch(const fs::path& folder) : inotify_(::inotify_init1(IN_CLOEXEC)) {
        if (inotify_ < 0 || ::pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("inotify is not available");
        watch(folder);
        thread_ = std::thread([this] { serve(); });
    }
    ~PermissionWatch() {
        finish();
        ::close(inotify_);
        ::close(stop_[0]);
    }
    // Stops watching once the events already raised have been looked at.
    void finish() {
        if (!thread_.joinable()) return;
        const char byte = 0;
        (void)::write(stop_[1], &byte, 1);
        thread_.join();
        ::close(stop_[1]);
    }
    std::set<std::string> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::set<std::string> exposed() const {
        std::lock_guard lock(mutex_);
        return exposed_;
    }

private:
    void watch(const fs::path& folder) {
        const int descriptor = ::inotify_add_watch(inotify_, folder.c_str(),
                                                   IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_TO | IN_CLOSE_WRITE);
        if (descriptor < 0) return;
        folders_[descriptor] = folder;
        // What was made before the watch began.
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored)) look(entry.path(), false);
    }
    void look(const fs::path& path, bool created) {
        if (created) {
            // Seen even when it is gone before it can be looked at: packing is fast enough that the
            // archive being packed can be renamed before its event is read.
            std::lock_guard lock(mutex_);
            seen_.insert(path.filename());
        }
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) return;  // already gone: a rename or a removal
        {
            std::lock_guard lock(mutex_);
            seen_.insert(path.filename());
            if ((status.st_mode & 077) != 0) {
                std::ostringstream line;
                line << path.filename().string() << " " << std::oct << (status.st_mode & 07777);
                exposed_.insert(line.str());
            }
        }
        if (created && S_ISDIR(status.st_mode)) watch(path);
    }
    void serve() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            pollfd descriptors[2] = {{inotify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(descriptors, 2, -1) < 0) continue;
            if (descriptors[0].revents & POLLIN) {
                const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
                for (ssize_t at = 0; at < length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    const auto folder = folders_.find(event->wd);
                    if (event->len > 0 && folder != folders_.end()) {
                        look(folder->second / event->name, (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0);
                    }
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            } else if (descriptors[1].revents & POLLIN) {
                return;
            }
        }
    }

    const int inotify_;
    int stop_[2] = {-1, -1};
    std::map<int, fs::path> folders_;  // the watching thread's own, after construction
    std::thread thread_;
    mutable std::mutex mutex_;
    std::set<std::string> seen_;
    std::set<std::string> exposed_;
};

}  // namespace

TEST(CaptureEndToEnd, AGoodSceneGoesThroughEveryStateToAnArchiveThatOpens) {
    CaptureRun run("good-capture");
    const auto outcome = run.driver->runOnVirtualClock(run.clock(), 60);
    ASSERT_TRUE(outcome.finished);
    ASSERT_TRUE(outcome.archive);
    EXPECT_EQ(outcome.states,
              (std::vector<S>{S::idle, S::leveling, S::positioning, S::posing, S::recording, S::processing, S::finished}));
    EXPECT_EQ(run.session->recordingUrl.get(), outcome.archive);
    EXPECT_EQ(run.idleTimer->calls(), (std::vector<bool>{true}));

    // Only the archive stands in Documents: the folder went into it.
    const auto zip = outcome.archive->path();
    EXPECT_EQ(run.documents(), (std::vector<std::string>{fs::path(zip).filename()}));
    expectArchiveOpensAndAgrees(zip, run.documentsPath() / "opened");

    // One "capture_status" per distinct state, "capture_closed" with the last state, then the
    // return to idle.
    run.cancel();
    const auto events = run.analytics->events();
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].properties->at("status"), "idle");
    EXPECT_EQ(events[6].properties->at("status"), "finished");
    EXPECT_EQ(events[7].eventType, "capture_closed");
    EXPECT_EQ(events[7].properties, (platform::analytics::Properties{{"status", "finished"}, {"sdkVersion", "1.1.9"}}));
    EXPECT_EQ(events[8].properties->at("status"), "idle");
    EXPECT_EQ(run.idleTimer->calls(), (std::vector<bool>{true, false}));
    EXPECT_EQ(run.session->recordingUrl.get(), outcome.archive) << "the last archive stays readable";
}

// Body images are personal data: at no moment may another user of the machine open a file of a capture,
// the archive being packed included (an open handle would outlive a later chmod). The umask is the
// common 022, so a file made with the default mode would show.
TEST(CaptureEndToEnd, NoFileOfACaptureIsEverOpenToOthers) {
    const mode_t umaskBefore = ::umask(022);
    CaptureRun run("good-capture");
    PermissionWatch watch(run.documentsPath());
    const auto outcome = run.driver->runOnVirtualClock(run.clock(), 60);
    watch.finish();
    ::umask(umaskBefore);
    ASSERT_TRUE(outcome.archive);
    const auto seen = watch.seen();
    const auto saw = [&seen](const std::function<bool(const std::string&)>& match) {
        return std::any_of(seen.begin(), seen.end(), match);
    };
    // The watch did see the folder, its files, the archive being packed and the archive.
    EXPECT_TRUE(saw([](const std::string& name) { return name.starts_with("recording_") && !name.ends_with(".zip"); }));
    EXPECT_TRUE(saw([](const std::string& name) { return name == "camera.json" || name == "pose_metadata.json"; }));
    EXPECT_TRUE(saw([](const std::string& name) { return name.starts_with("frame_"); }));
    EXPECT_TRUE(saw([](const std::string& name) { return name.ends_with(".partial"); }));
    EXPECT_TRUE(saw([](const std::string& name) { return name.ends_with(".zip"); }));
    EXPECT_EQ(watch.exposed(), std::set<std::string>{});
    run.cancel();
}

// A session let go while it records, without the close that would have cleaned up (a close that ran
// out of memory first), takes the folder of frames with it: nobody can pack it any more.
TEST(CaptureEndToEnd, ARecordingNobodyClosedGoesWithItsSession) {
    CaptureRun run("good-capture");
    run.runUntil(S::recording);
    ASSERT_TRUE(run.reached(S::recording));
    run.driver->stepUntil(run.clock(), [] { return false; }, 2);
    const auto recorded = run.documents();
    ASSERT_EQ(recorded.size(), 1u);
    ASSERT_TRUE(fs::is_directory(run.documentsPath() / recorded[0])) << recorded[0];

    const std::weak_ptr<CaptureSession> session = run.session;
    run.driver.reset();
    run.session.reset();
    const auto giveUp = std::chrono::steady_clock::now() + timeLimit(30);
    while (!session.expired() && std::chrono::steady_clock::now() < giveUp) run.clock().runUntilIdle();
    ASSERT_TRUE(session.expired());
    EXPECT_EQ(run.documents(), std::vector<std::string>{});
}

// Each case is a test of its own: a capture runs up to the state, then the flow is closed. The
// capture then stays idle (stopping the managers reports them finished, which moves nothing on) until
// the next start.
class CancelInState : public ::testing::TestWithParam<S> {};

TEST_P(CancelInState, LeavesNoStrayFolderLosesNoArchiveAndStaysIdle) {
    const S cancelIn = GetParam();
    const bool archiveKept = cancelIn == S::processing || cancelIn == S::finished;
    CaptureRun run("good-capture");
    if (cancelIn != S::idle) {
        run.runUntil(cancelIn);
        // Packing runs on the pool in real time, so a slow machine may see the capture finished before
        // the cancel: the archive must be kept then too. The other states wait for the virtual clock.
        ASSERT_TRUE(run.reached(cancelIn));
        if (!archiveKept) {
            ASSERT_EQ(run.driver->outcome().states.back(), cancelIn);
        }
    }
    // While recording, let some frames be written first.
    if (cancelIn == S::recording) run.driver->stepUntil(run.clock(), [] { return false; }, run.clock().elapsed() + 2);
    run.clock().runUntilIdle();
    const std::size_t before = run.driver->outcome().states.size();
    run.cancel();
    // The scene goes on for a while: nothing may take the capture out of idle.
    run.driver->stepUntil(run.clock(), [] { return false; }, run.clock().elapsed() + 5);
    EXPECT_EQ(run.session->state.get(), S::idle);
    const auto& states = run.driver->outcome().states;
    const std::vector<S> afterCancel(states.begin() + static_cast<std::ptrdiff_t>(before), states.end());
    if (cancelIn == S::idle) {
        EXPECT_TRUE(afterCancel.empty());
    } else if (archiveKept && afterCancel.size() == 2) {
        EXPECT_EQ(afterCancel, (std::vector<S>{S::finished, S::idle}));
    } else {
        EXPECT_EQ(afterCancel, (std::vector<S>{S::idle}));
    }

    const auto names = run.documents();
    for (const auto& name : names) EXPECT_TRUE(name.ends_with(".zip")) << name;
    EXPECT_EQ(names.size(), archiveKept ? 1u : 0u);
    if (archiveKept) {
        // The archive completed before the cancel cleaned up, and its URL came out first.
        ASSERT_TRUE(run.session->recordingUrl.get());
        EXPECT_EQ(fs::path(run.session->recordingUrl.get()->path()).filename(), names[0]);
        EXPECT_NE(shell("unzip -tq '" + (run.documentsPath() / names[0]).string() + "'").find("No errors"),
                  std::string::npos);
        EXPECT_EQ(std::vector<S>(states.end() - 2, states.end()), (std::vector<S>{S::finished, S::idle}));
    } else {
        EXPECT_FALSE(run.session->recordingUrl.get());
    }

    // The next start moves on again.
    run.session->start().get();
    run.driver->stepUntil(run.clock(), [&] { return run.driver->outcome().states.back() == S::leveling; },
                          run.clock().elapsed() + 1);
    EXPECT_EQ(run.session->state.get(), S::leveling);
}

INSTANTIATE_TEST_SUITE_P(CaptureEndToEnd, CancelInState, ::testing::ValuesIn(allCaptureSessionStates()),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

// The same close on the real clock, where the camera, the motion queue and the pool run beside the
// main thread, landing at a different moment of the leveling each time.
TEST(CaptureEndToEnd, ACancelOnTheRealClockStaysCancelled) {
    for (const double moment : {0.3, 0.7, 1.2}) {
        CaptureRun run("never-level", CaptureRun::Clock::real);
        run.driver->runOnRealClock(moment);
        const std::size_t before = run.driver->outcome().states.size();
        run.session->cancel().get();
        // Serve the main queue a while longer: a step queued behind the return to idle shows here.
        bool over = false;
        const auto timer = platform::Timer::scheduledTimer(0.5, false, [&over](platform::Timer&) { over = true; });
        platform::RunLoop::main().runUntil([&over] { return over; });
        const auto& states = run.driver->outcome().states;
        for (auto state = states.begin() + static_cast<std::ptrdiff_t>(before); state != states.end(); ++state) {
            EXPECT_EQ(*state, S::idle) << "cancelled after " << moment << " s";
        }
        EXPECT_EQ(run.session->state.get(), S::idle) << "cancelled after " << moment << " s";
    }
}

class FailureScene : public ::testing::TestWithParam<std::string> {};

TEST_P(FailureScene, NeverReachesRecording) {
    CaptureRun run(GetParam());
    run.runUntil(S::recording, 12);
    const auto& states = run.driver->outcome().states;
    EXPECT_EQ(std::count(states.begin(), states.end(), S::recording), 0);
    run.cancel();
    EXPECT_TRUE(run.documents().empty());
}

INSTANTIATE_TEST_SUITE_P(CaptureEndToEnd, FailureScene, ::testing::Values("too-close", "never-level"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });
