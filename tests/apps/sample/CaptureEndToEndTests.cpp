#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "apps/sample/ScanDriver.hpp"
#include "core/CameraKit/FileManagement/CameraInfo.hpp"
#include "core/CameraKit/Posing/Detection/PoseMetadata.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/analytics/RecordingAnalyticsClient.hpp"
#include "platform/device/IdleTimer.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/JpegCodec.hpp"
#include "platform/sim/SimulatedDevice.hpp"

using namespace ovrix;
using S = CaptureSessionState;
namespace fs = std::filesystem;

namespace {

std::string shell(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
    return out;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One capture on the simulated phone: a virtual clock, a scene, a Documents folder of its own,
// recording fakes for analytics and the idle timer.
class CaptureRun {
public:
    explicit CaptureRun(const std::string& scene) : phone_(platform::sim::SimulatedDevice::shippedScene(scene)) {
        std::string pattern = (fs::temp_directory_path() / "ovrix-capture-XXXXXX").string();
        documents_ = ::mkdtemp(pattern.data());
        ::setenv("OVRIX_DOCUMENTS_DIR", documents_.c_str(), 1);
        platform::analytics::AnalyticsClient::install(analytics);
        platform::device::IdleTimer::install(idleTimer);
        session = CaptureSession::make(CaptureSessionConfiguration());
        driver.emplace(session, nullptr);
    }
    ~CaptureRun() {
        driver.reset();
        session.reset();
        platform::analytics::AnalyticsClient::install(nullptr);
        platform::device::IdleTimer::install(nullptr);
        ::unsetenv("OVRIX_DOCUMENTS_DIR");
        fs::remove_all(documents_);
    }

    // Starts the capture and runs it until it has reached `state` (or the time-out).
    void runUntil(S state, double timeout = 60) {
        started = session->start();
        driver->stepUntil(clock, [&] { return reached(state); }, timeout);
    }
    bool reached(S state) const {
        const auto& states = driver->outcome().states;
        return std::find(states.begin(), states.end(), state) != states.end();
    }
    // Closes the flow as the root view does, serving the main queue meanwhile.
    void cancel() {
        session->cancel().get();
        clock.runUntilIdle();
    }
    std::vector<std::string> documents() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(documents_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    const fs::path& documentsPath() const { return documents_; }

    platform::ManualClock clock;
    std::shared_ptr<platform::analytics::RecordingAnalyticsClient> analytics =
        std::make_shared<platform::analytics::RecordingAnalyticsClient>();
    std::shared_ptr<platform::device::RecordingIdleTimer> idleTimer =
        std::make_shared<platform::device::RecordingIdleTimer>();
    std::shared_ptr<CaptureSession> session;
    std::optional<sample::ScanDriver> driver;
    std::optional<platform::Task<void>> started;

private:
    fs::path documents_;
    platform::sim::SimulatedDevice phone_;
};

}  // namespace

TEST(CaptureEndToEnd, AGoodSceneGoesThroughEveryStateToAnArchiveThatOpens) {
    CaptureRun run("good-capture");
    const auto outcome = run.driver->runOnVirtualClock(run.clock, 60);
    ASSERT_TRUE(outcome.finished);
    ASSERT_TRUE(outcome.archive);
    EXPECT_EQ(outcome.states,
              (std::vector<S>{S::idle, S::leveling, S::positioning, S::posing, S::recording, S::processing, S::finished}));
    EXPECT_EQ(run.session->recordingUrl.get(), outcome.archive);
    EXPECT_EQ(run.idleTimer->calls(), (std::vector<bool>{true}));

    // Only the archive stands in Documents: the folder went into it.
    const auto zip = outcome.archive->path();
    EXPECT_EQ(run.documents(), (std::vector<std::string>{fs::path(zip).filename()}));
    const std::string listing = shell("unzip -Z1 '" + zip + "'");
    std::vector<std::string> entries;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) entries.push_back(line);
    ASSERT_GT(entries.size(), 10u);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
    EXPECT_EQ(entries.front(), "camera.json");
    EXPECT_EQ(entries.back(), "pose_metadata.json");
    EXPECT_NE(shell("unzip -tq '" + zip + "'").find("No errors detected"), std::string::npos);

    const fs::path out = run.documentsPath() / "opened";
    shell("unzip -q '" + zip + "' -d '" + out.string() + "'");
    const auto info = CameraInfo::decode(readFile(out / "camera.json"));
    ASSERT_EQ(info.cameras.size(), 1u);
    EXPECT_EQ(info.cameras[0].size.width, 720);
    EXPECT_EQ(info.cameras[0].size.height, 1280);

    const auto records = decodePoseMetadata(readFile(out / "pose_metadata.json"));
    std::set<std::string> frames(entries.begin() + 1, entries.end() - 1);
    std::set<std::string> named;
    for (const auto& record : records) named.insert(record.filename);
    EXPECT_EQ(named, frames) << "the metadata names exactly the frames present";
    // About every second frame of the 12-second recording at 30 frames per second.
    EXPECT_GT(frames.size(), 150u);
    EXPECT_LT(frames.size(), 200u);
    for (const auto& name : {*frames.begin(), *frames.rbegin()}) {
        const auto bytes = readFile(out / name);
        const std::span<const std::uint8_t> jpeg(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const auto metadata = platform::JpegCodec::readMetadata(jpeg);
        EXPECT_EQ(metadata.orientation, platform::ImageOrientation::upMirrored) << name;
        EXPECT_TRUE(metadata.exif) << name;
        const auto image = platform::JpegCodec::decode(jpeg);
        EXPECT_EQ(image.pixelWidth(), 720);
        EXPECT_EQ(image.pixelHeight(), 1280);
    }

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

// Each case is a test of its own: a capture runs up to the state, then the flow is closed.
class CancelInState : public ::testing::TestWithParam<S> {};

TEST_P(CancelInState, LeavesNoStrayFolderAndLosesNoArchive) {
    const S cancelIn = GetParam();
    const bool archiveKept = cancelIn == S::processing;
    CaptureRun run("good-capture");
    run.runUntil(cancelIn);
    // Packing runs on the pool in real time, so a slow machine may see the capture finished before
    // the cancel: the archive must be kept then too. The other states wait for the virtual clock.
    ASSERT_TRUE(run.reached(cancelIn));
    if (!archiveKept) {
        ASSERT_EQ(run.driver->outcome().states.back(), cancelIn);
    }
    // While recording, let some frames be written first.
    if (cancelIn == S::recording) run.driver->stepUntil(run.clock, [] { return false; }, run.clock.elapsed() + 2);
    run.cancel();
    const auto names = run.documents();
    for (const auto& name : names) EXPECT_TRUE(name.ends_with(".zip")) << name;
    EXPECT_EQ(names.size(), archiveKept ? 1u : 0u);
    if (archiveKept) {
        // The archive completed before the cancel cleaned up, and its URL came out first.
        ASSERT_TRUE(run.session->recordingUrl.get());
        EXPECT_EQ(fs::path(run.session->recordingUrl.get()->path()).filename(), names[0]);
        EXPECT_NE(shell("unzip -tq '" + (run.documentsPath() / names[0]).string() + "'").find("No errors"),
                  std::string::npos);
        const auto& states = run.driver->outcome().states;
        EXPECT_EQ(std::vector<S>(states.end() - 2, states.end()), (std::vector<S>{S::finished, S::idle}));
    } else {
        EXPECT_FALSE(run.session->recordingUrl.get());
    }
}

INSTANTIATE_TEST_SUITE_P(CaptureEndToEnd, CancelInState,
                         ::testing::Values(S::leveling, S::positioning, S::recording, S::processing),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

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
