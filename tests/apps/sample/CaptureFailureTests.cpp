#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

    ::testing::internal::CaptureStdout();
    const auto outcome = run.driver->runOnVirtualClock(run.clock(), 60);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->step, S::recording);
    ASSERT_TRUE(outcome.failure->url);
    EXPECT_TRUE(outcome.failure->url->path().starts_with(notAFolder.string() + "/recording_"));
    EXPECT_NE(outcome.failure->reason.find(notAFolder.string()), std::string::npos) << outcome.failure->reason;
    // The fixed line alone: where and why are the published failure's.
    EXPECT_EQ(printed, "Error Starting recording\n");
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

namespace {

// The lines of `printed` that mention `what`.
std::vector<std::string> linesMentioning(const std::string& printed, const std::string& what) {
    std::vector<std::string> lines;
    std::istringstream text(printed);
    for (std::string line; std::getline(text, line);) {
        if (line.find(what) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// Runs the capture into its countdown, with the recording running.
void runIntoTheCountdown(CaptureRun& run) {
    run.runUntil(S::recording);
    run.driver->stepUntil(run.clock(), [&] { return run.session->recordingState.get() == OvrixState::running; },
                          run.clock().elapsed() + 20);
    ASSERT_EQ(run.session->recordingState.get(), OvrixState::running);
}

}  // namespace

// The disk is full for half a second of the recording: each frame that cannot be written is said
// lost, on a line of its own, and the recording goes on. The archive holds the frames written before
// and after, numbered without a gap, each one the metadata names.
TEST(CaptureFailure, AFrameThatCannotBeWrittenIsLostAndTheRecordingGoesOn) {
    CaptureRun run("good-capture");
    runIntoTheCountdown(run);

    std::string printed;
    {
        // A frame no longer fits (camera.json and the frames so far do).
        FileSizeLimit full(4096);
        ::testing::internal::CaptureStdout();
        run.driver->stepUntil(run.clock(), [] { return false; }, run.clock().elapsed() + 0.5);
        printed = ::testing::internal::GetCapturedStdout();
    }
    const auto said = linesMentioning(printed, "Error writing frame");
    EXPECT_GT(said.size(), 5u) << printed;
    for (const auto& line : said) EXPECT_EQ(line, "Error writing frame to disk");
    EXPECT_FALSE(run.driver->outcome().failure);
    EXPECT_EQ(run.session->recordingState.get(), OvrixState::running) << "the countdown goes on";

    run.driver->stepUntil(run.clock(), [&] { return run.driver->outcome().archive.has_value(); },
                          run.clock().elapsed() + 40);
    const auto& outcome = run.driver->outcome();
    ASSERT_TRUE(outcome.archive);
    EXPECT_FALSE(outcome.failure);
    expectArchiveOpensAndAgrees(outcome.archive->path(), run.documentsPath() / "opened");
    std::vector<std::string> frames;
    for (const auto& entry : fs::directory_iterator(run.documentsPath() / "opened")) {
        if (entry.path().extension() == ".jpeg") frames.push_back(entry.path().filename());
    }
    std::sort(frames.begin(), frames.end());
    char expected[32];
    std::snprintf(expected, sizeof expected, "frame_%06zu.jpeg", frames.size());
    EXPECT_EQ(frames.back(), expected) << "no number was skipped";
}

// The disk is full from the recording's start: the camera description fits, no frame does. Every
// frame is lost, the recording still runs to its end, and the packing refuses a recording without
// frames as the published failure, whose reason says why and where (the system's reason and the
// frame's path), as a frame's error would.
TEST(CaptureFailure, ADiskThatStaysFullFailsThePackingNamingTheCause) {
    CaptureRun run("good-capture");
    run.runUntil(S::recording);
    std::string printed;
    {
        FileSizeLimit full(4096);
        ::testing::internal::CaptureStdout();
        run.driver->stepUntil(run.clock(), [&] { return run.driver->outcome().failure.has_value(); },
                              run.clock().elapsed() + 40);
        printed = ::testing::internal::GetCapturedStdout();
    }
    const auto name = run.documents().at(0);
    const fs::path folder = run.documentsPath() / name;
    const fs::path archive = run.documentsPath() / (name + ".zip");
    const auto& outcome = run.driver->outcome();
    ASSERT_TRUE(outcome.failure) << printed;
    EXPECT_EQ(outcome.failure->step, S::processing);
    EXPECT_EQ(outcome.failure->url, platform::URL::fileURL(archive.string()));
    EXPECT_NE(outcome.failure->reason.find("File too large: " + (folder / "frame_000001.jpeg").string()),
              std::string::npos)
        << outcome.failure->reason;
    EXPECT_TRUE(run.reached(S::processing)) << "the recording ran to its end";
    EXPECT_FALSE(outcome.archive);
    const auto said = linesMentioning(printed, "Error writing frame");
    EXPECT_GT(said.size(), 100u);
    for (const auto& line : said) EXPECT_EQ(line, "Error writing frame to disk");
    // The folder stays, with nothing cut short in it, until the flow's Close removes it.
    EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "camera.json");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
    EXPECT_EQ(run.documents(), std::vector<std::string>{name});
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
