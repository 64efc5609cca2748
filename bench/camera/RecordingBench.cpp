// Saving must keep up with the camera: one saved frame every fourth write at 30 frames per second
// leaves 133 ms, and packing a capture runs while the completion screen shows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "core/CameraKit/FileManagement/OvrixRecording.hpp"
#include "platform/av/IntrinsicMatrix.hpp"
#include "platform/graphics/ExifDictionary.hpp"

namespace {

// finalize() is measured on a folder named after this id, so the name built in
// BM_FinalizeNinetyFrames has to use the same one.
const std::string recordingId = "0F8E2D7A-1B3C-4D5E-8F90-123456789ABC";

// A 720 × 1280 picture with smooth shading and some sensor noise, so JPEG works as on a camera frame.
platform::Bitmap cameraPicture() {
    // The fixed seed gives the same noise in every run, so the JPEG encoder gets identical input
    // and timings stay comparable.
    const int width = 720, height = 1280;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    std::mt19937 noise(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            // The remainder 0 to 8 becomes a grain of -4 to 4, shared by the three colour
            // channels, so it changes brightness rather than hue.
            const int grain = static_cast<int>(noise() % 9) - 4;
            // The half-width is 90 pixels down to row 600 and 150 below it: at x = 220, 140 from
            // the middle, row 700 is figure and row 500 is background.
            const bool figure = std::abs(x - 360) < 90 + (y > 600 ? 60 : 0) && y > 200 && y < 1150;
            p[0] = static_cast<std::uint8_t>(std::clamp((figure ? 60 : 120 + y / 20) + grain, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp((figure ? 90 : 130 + x / 12) + grain, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp((figure ? 170 : 140) + grain, 0, 255));
            p[3] = 255;
        }
    }
    return platform::Bitmap::fromBGRA(bgra.data(), width, height, static_cast<std::size_t>(width) * 4);
}

ovrix::CameraBuffer cameraBuffer() {
    const auto picture = cameraPicture();
    std::map<std::string, platform::av::SampleBufferAttachment, std::less<>> attachments;
    // The last two numbers, 360 and 640, are the middle of the 720 × 1280 picture; change them
    // along with its size.
    attachments.emplace(std::string(platform::av::sampleBufferAttachmentKeyCameraIntrinsicMatrix),
                        platform::av::IntrinsicMatrix::pinhole(1000, 1000, 360, 640).attachmentBytes());
    attachments.emplace(std::string(platform::av::imagePropertyExifDictionary),
                        platform::ExifDictionary{{platform::ExifKey::exposureTime, 1.0 / 60},
                                                 {platform::ExifKey::fNumber, 2.2},
                                                 {platform::ExifKey::isoSpeedRatings, std::vector<double>{320}}});
    auto sample = std::make_shared<const platform::av::SampleBuffer>(
        platform::av::MediaTime{1, 30}, platform::av::PixelBuffer(picture), std::move(attachments));
    auto calibration = std::make_shared<platform::av::CameraCalibrationData>();
    // These dimensions are those of a larger landscape image, not of the picture; the distortion
    // center below is half of each, 2016 and 1512.
    calibration->intrinsicMatrixReferenceDimensions = {4032, 3024};
    calibration->lensDistortionCenter = {2016, 1512};
    calibration->lensDistortionLookupTable = std::vector<std::uint8_t>(42 * 4, 0);
    return ovrix::CameraBuffer(sample, picture, calibration);
}

std::string scratchDocuments() {
    // mkdtemp overwrites the X characters in place, so the pattern must be a writable string; the
    // returned pointer is copied into the result before the pattern goes away.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/ovrix-camera-bench-XXXXXX";
    return ::mkdtemp(pattern.data());
}

// One saving call: JPEG encoding with the EXIF block and the file write.
void BM_SaveOneFrame(benchmark::State& state) {
    const auto documents = scratchDocuments();
    const auto buffer = cameraBuffer();
    ovrix::OvrixRecording recording(recordingId, platform::URL::fileURL(documents, true));
    recording.prepare(*buffer.cameraInfo());
    for (auto _ : state) {
        // Setting the count before each write makes every iteration start from the same state,
        // instead of mixing saving writes with skipped ones.
        recording.setRawCount(4);
        recording.write(buffer, {});
    }
    std::filesystem::remove_all(documents);
}
BENCHMARK(BM_SaveOneFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// finalize() of a capture of 90 saved frames: pose list, stored archive beside the folder, removal.
void BM_FinalizeNinetyFrames(benchmark::State& state) {
    const auto documents = scratchDocuments();
    const auto templateFolder = documents + "/template";
    {
        const auto buffer = cameraBuffer();
        ovrix::OvrixRecording writer("template", platform::URL::fileURL(documents, true));
        writer.prepare(*buffer.cameraInfo());
        // One write in four saves a frame, so 360 writes leave 90. This runs once per repetition,
        // outside the measured loop.
        for (int i = 0; i < 90 * 4; ++i) writer.write(buffer, {});
        std::filesystem::rename(documents + "/recording_template", templateFolder);
    }
    const auto folder = documents + "/recording_" + recordingId;
    for (auto _ : state) {
        state.PauseTiming();
        // finalize() consumes the folder and leaves an archive, so each iteration clears the old
        // archive and copies the template afresh, untimed. On the first pass there is no archive,
        // and remove just returns false.
        std::filesystem::remove(folder + ".zip");
        std::filesystem::copy(templateFolder, folder, std::filesystem::copy_options::recursive);
        ovrix::OvrixRecording recording(recordingId, platform::URL::fileURL(documents, true));
        state.ResumeTiming();
        benchmark::DoNotOptimize(recording.finalize());
    }
    std::filesystem::remove_all(documents);
}
// The fixed count bounds the untimed copying: 5 iterations in each of 5 repetitions make 25
// finalize() calls.
BENCHMARK(BM_FinalizeNinetyFrames)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
