// A whole capture of the shipped good scene on the virtual clock, headless, as the sample host runs
// it with --fast; and the two costs of the capture that are ours to judge beside the per-frame ones
// measured in bench/sim (rendering) and bench/pose (pose work): encoding one saved frame as JPEG, and
// packing a capture folder of that size into its archive.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "core/CameraKit/FileManagement/Archiver.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/JpegCodec.hpp"
#include "platform/sim/PinholeCamera.hpp"
#include "platform/sim/SceneRenderer.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "testing/scan/ScanDriver.hpp"

namespace {

namespace fs = std::filesystem;

fs::path temporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "ovrix-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

platform::Bitmap scenePicture() {
    platform::sim::Scene scene;
    platform::sim::PersonState person;
    person.armSpread = 22;
    person.legSpread = 6;
    scene.people.push_back(platform::sim::ScenePerson::standing(person));
    const platform::sim::PinholeCamera camera{platform::sim::CameraIntrinsics{}, 1.0, {0, -1, 0}, true};
    return platform::sim::SceneRenderer::renderPicture(scene, scene.stateAt(0), camera);
}

void fullCapture(benchmark::State& state) {
    const fs::path documents = temporaryFolder();
    ::setenv("OVRIX_DOCUMENTS_DIR", documents.c_str(), 1);
    double virtualSeconds = 0;
    std::uintmax_t archiveBytes = 0;
    for (auto _ : state) {
        platform::ManualClock clock;
        platform::sim::SimulatedWorld phone(platform::sim::SimulatedWorld::shippedScene("good-capture"));
        auto session = ovrix::CaptureSession::make(ovrix::CaptureSessionConfiguration());
        ovrix::scan::ScanDriver driver(session, nullptr);
        const auto outcome = driver.runOnVirtualClock(clock, 60);
        if (!outcome.archive) state.SkipWithError("the capture did not finish");
        virtualSeconds = outcome.seconds;
        if (outcome.archive) archiveBytes = fs::file_size(outcome.archive->path());
        session->cancel().get();
    }
    state.counters["virtualSeconds"] = virtualSeconds;
    state.counters["cameraFrames"] = virtualSeconds * 30;
    state.counters["archiveMB"] = static_cast<double>(archiveBytes) / 1e6;
    ::unsetenv("OVRIX_DOCUMENTS_DIR");
    fs::remove_all(documents);
}
BENCHMARK(fullCapture)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void encodeSavedFrame(benchmark::State& state) {
    const auto picture = scenePicture();
    platform::JpegMetadata metadata;
    metadata.orientation = platform::ImageOrientation::upMirrored;
    for (auto _ : state) benchmark::DoNotOptimize(platform::JpegCodec::encode(picture, 0.9, metadata));
}
BENCHMARK(encodeSavedFrame)->Unit(benchmark::kMillisecond);

// A folder like a finished capture's: 180 frames, "camera.json" and "pose_metadata.json".
void packCaptureFolder(benchmark::State& state) {
    const fs::path root = temporaryFolder();
    const fs::path folder = root / "recording_bench";
    fs::create_directories(folder);
    const auto jpeg = platform::JpegCodec::encode(scenePicture(), 0.9, {});
    for (int i = 1; i <= 180; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.jpeg", i);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    }
    std::ofstream(folder / "camera.json") << std::string(2000, ' ');
    std::ofstream(folder / "pose_metadata.json") << std::string(400000, ' ');
    const ovrix::Archiver archiver;
    for (auto _ : state) {
        const auto url = archiver.archive(platform::URL::fileURL(folder.string(), true), "recording_bench").get();
        state.PauseTiming();
        fs::remove(url.path());
        state.ResumeTiming();
    }
    fs::remove_all(root);
}
BENCHMARK(packCaptureFolder)->Unit(benchmark::kMillisecond);

}  // namespace
