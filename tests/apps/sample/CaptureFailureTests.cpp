#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "core/CameraKit/Posing/Detection/PoseMetadata.hpp"
#include "tests/apps/sample/CaptureRun.hpp"
#include "tests/support/FileSizeLimit.hpp"

using namespace ovrix;
using namespace ovrix::testing;
using S = CaptureSessionState;

TEST(CaptureFailure, ARecordingThatCannotStartIsPublishedBesideTheState) {
    CaptureRun run("good-capture");
    const fs::path notAFolder = run.documentsPath() / "not-a-folder";
    std::ofstream(notAFolder) << "x";
    CaptureRun::useDocuments(notAFolder);
    double recordingBegan = -1;
    auto began = run.session->pub_state().sink([&](S state) {
        if (state == S::recording) recordingBegan = run.clock().elapsed();
    });

    const auto outcome = run.driver->runOnVirtualClock(run.clock(), 60);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->step, S::recording);
    ASSERT_TRUE(outcome.failure->url);
    EXPECT_TRUE(outcome.failure->url->path().starts_with(notAFolder.string() + "/recording_"));
    EXPECT_NE(outcome.failure->reason.find(notAFolder.string()), std::string::npos) << outcome.failure->reason;
    // Published when the step failed, not waited out: the scan ends in the recording step, at once.
    EXPECT_EQ(outcome.states.back(), S::recording);
    ASSERT_GE(recordingBegan, 0);
    EXPECT_LT(outcome.seconds - recordingBegan, 0.1);
    EXPECT_EQ(run.session->recordingState.get(), OvrixState::idle) << "the countdown never began";
    EXPECT_FALSE(outcome.archive);

    // Closing the flow keeps the failure readable; the next start clears it.
    run.cancel();
    EXPECT_EQ(run.session->state.get(), S::idle);
    EXPECT_TRUE(run.session->failure.get());
    run.session->start().get();
    run.clock().runUntilIdle();
    EXPECT_FALSE(run.session->failure.get());
}

TEST(CaptureFailure, APackingThatFailsIsPublishedAndEveryFrameIsKept) {
    CaptureRun run("good-capture");
    run.runUntil(S::recording);
    const auto names = run.documents();
    ASSERT_EQ(names.size(), 1u);
    const fs::path folder = run.documentsPath() / names[0];
    const fs::path archive = run.documentsPath() / (names[0] + ".zip");
    // Something stands where the archive would go.
    fs::create_directory(archive);

    run.driver->stepUntil(run.clock(), [&] { return run.driver->outcome().failure.has_value(); },
                          run.clock().elapsed() + 40);
    const auto& outcome = run.driver->outcome();
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->step, S::processing);
    EXPECT_EQ(outcome.failure->url, platform::URL::fileURL(archive.string()));
    EXPECT_NE(outcome.failure->reason.find(archive.string()), std::string::npos) << outcome.failure->reason;
    EXPECT_EQ(run.session->state.get(), S::processing) << "no finish without an archive";
    EXPECT_FALSE(run.session->recordingUrl.get());
    EXPECT_FALSE(outcome.archive);

    // No archive beside the folder, and the folder as the recording left it: every frame its metadata names.
    EXPECT_EQ(run.documents(), (std::vector<std::string>{names[0], names[0] + ".zip"}));
    EXPECT_TRUE(fs::is_empty(archive));
    const auto records = decodePoseMetadata(readFile(folder / "pose_metadata.json"));
    EXPECT_GT(records.size(), 150u);
    for (const auto& record : records) EXPECT_TRUE(fs::exists(folder / record.filename)) << record.filename;
    EXPECT_TRUE(fs::exists(folder / "camera.json"));

    // The flow's Close: the capture returns to idle and its folder goes.
    run.cancel();
    EXPECT_EQ(run.session->state.get(), S::idle);
    EXPECT_EQ(run.documents(), (std::vector<std::string>{names[0] + ".zip"}));
}

// The disk fills up while frames are written: the first frame that cannot be written ends the
// recording as a failure, said once, instead of a failed write per frame until the packing fails.
TEST(CaptureFailure, TheFirstFrameThatCannotBeWrittenEndsTheRecording) {
    CaptureRun run("good-capture");
    run.runUntil(S::recording);
    run.driver->stepUntil(run.clock(), [&] { return run.session->recordingState.get() == OvrixState::running; },
                          run.clock().elapsed() + 20);
    ASSERT_EQ(run.session->recordingState.get(), OvrixState::running);
    const auto folder = run.documentsPath() / run.documents().at(0);

    std::string printed;
    {
        // A frame no longer fits (camera.json and the frames so far do).
        FileSizeLimit full(4096);
        ::testing::internal::CaptureStdout();
        run.driver->stepUntil(run.clock(), [&] { return run.driver->outcome().failure.has_value(); },
                              run.clock().elapsed() + 5);
        // The recording's time runs out meanwhile: nothing moves the capture on.
        run.driver->stepUntil(run.clock(), [] { return false; }, run.clock().elapsed() + 15);
        printed = ::testing::internal::GetCapturedStdout();
    }

    const auto& outcome = run.driver->outcome();
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->step, S::recording);
    EXPECT_TRUE(outcome.failure->recordingBegan);
    EXPECT_EQ(outcome.failure->url, platform::URL::fileURL(folder.string(), true));
    EXPECT_NE(outcome.failure->reason.find(folder.string() + "/frame_"), std::string::npos) << outcome.failure->reason;
    EXPECT_EQ(run.session->state.get(), S::recording);
    EXPECT_EQ(run.session->recordingState.get(), OvrixState::finished) << "the countdown stopped";
    EXPECT_FALSE(outcome.archive);
    std::size_t said = 0;
    for (std::size_t at = 0; (at = printed.find("Error writing frame", at)) != std::string::npos; ++at) ++said;
    EXPECT_EQ(said, 1u) << printed;

    // The flow's Close removes the folder.
    run.cancel();
    EXPECT_TRUE(run.documents().empty()) << ::testing::PrintToString(run.documents());
}

namespace {
void ignoreTheSignal(int) {}
}  // namespace

// A limit for one test leaves the process as it found it: a test after it that outgrows a file is
// stopped by SIGXFSZ as before, or handled as the process chose.
TEST(FileSizeLimit, PutsBackTheLimitAndWhatTheSignalDid) {
    for (const sighandler_t disposition : {SIG_DFL, &ignoreTheSignal}) {
        struct sigaction chosen {}, saved {};
        chosen.sa_handler = disposition;
        ::sigemptyset(&chosen.sa_mask);
        ASSERT_EQ(::sigaction(SIGXFSZ, &chosen, &saved), 0);
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        {
            FileSizeLimit limit(4096);
            struct sigaction during {};
            ::sigaction(SIGXFSZ, nullptr, &during);
            EXPECT_EQ(during.sa_handler, SIG_IGN);
        }
        struct sigaction after {};
        ::sigaction(SIGXFSZ, nullptr, &after);
        EXPECT_EQ(after.sa_handler, disposition);
        rlimit limitAfter{};
        ::getrlimit(RLIMIT_FSIZE, &limitAfter);
        EXPECT_EQ(limitAfter.rlim_cur, before.rlim_cur);
        ::sigaction(SIGXFSZ, &saved, nullptr);
    }
}
