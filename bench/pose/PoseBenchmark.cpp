// One camera frame's work on the main thread for one person: building the poses from the
// observations, the framing and stance verdict, and drawing the overlay at 720×1280.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "core/CameraKit/Posing/Approval/DetectionFeedbackGenerator.hpp"
#include "core/CameraKit/Posing/Detection/Pose.hpp"
#include "core/CameraKit/Posing/Detection/PoseOverlay.hpp"
#include "platform/graphics/Canvas.hpp"

namespace {

using namespace ovrix;
using platform::Point;
using platform::vision::HumanBodyPoseObservation;

constexpr int width = 720;
constexpr int height = 1280;

PoseTheme defaultTheme() {
    return PoseTheme(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

// A person in the scan stance with all nineteen joints, as the service reports them.
HumanBodyPoseObservation stanceObservation() {
    const double deg = std::numbers::pi / 180;
    // Reflects about the body's centre line x = 0.5, so the right side follows from the left: the
    // shoulder at 0.42 gives 0.58 with the same y.
    auto mirrored = [](Point p) { return Point{1 - p.x, p.y}; };
    const Point leftShoulder{0.42, 0.70};
    // Angles are measured from straight down, hence sine for x and cosine for y, and y grows
    // upwards (nose 0.80, ankles 0.15). At 35 degrees the elbow lands near (0.351, 0.602), and the
    // wrist, at 45 degrees from there, near (0.266, 0.517).
    const Point leftElbow{leftShoulder.x - 0.12 * std::sin(35 * deg), leftShoulder.y - 0.12 * std::cos(35 * deg)};
    const Point leftWrist{leftElbow.x - 0.12 * std::sin(45 * deg), leftElbow.y - 0.12 * std::cos(45 * deg)};
    // Measured from the root joint at (0.5, 0.5), not from the hip at x = 0.45: 30 degrees over
    // 0.2 gives about (0.4, 0.327).
    const Point leftKnee{0.5 - 0.2 * std::sin(30 * deg), 0.5 - 0.2 * std::cos(30 * deg)};
    std::vector<platform::vision::RecognizedPoint> points{
        {"nose", {0.5, 0.80}, 0.9f},         {"leftEye", {0.48, 0.79}, 0.9f},
        {"rightEye", {0.52, 0.79}, 0.9f},    {"leftEar", {0.46, 0.78}, 0.9f},
        {"rightEar", {0.54, 0.78}, 0.9f},    {"neck", {0.5, 0.72}, 0.9f},
        {"leftShoulder", leftShoulder, 0.9f}, {"rightShoulder", mirrored(leftShoulder), 0.9f},
        {"leftElbow", leftElbow, 0.9f},      {"rightElbow", mirrored(leftElbow), 0.9f},
        {"leftWrist", leftWrist, 0.9f},      {"rightWrist", mirrored(leftWrist), 0.9f},
        {"root", {0.5, 0.5}, 0.9f},          {"leftHip", {0.45, 0.5}, 0.9f},
        {"rightHip", {0.55, 0.5}, 0.9f},     {"leftKnee", leftKnee, 0.9f},
        {"rightKnee", mirrored(leftKnee), 0.9f}, {"leftAnkle", {0.35, 0.15}, 0.9f},
        {"rightAnkle", {0.65, 0.15}, 0.9f},
    };
    return HumanBodyPoseObservation(std::move(points));
}

// Built once during static initialisation, so no benchmark's timing includes making the
// observation.
const std::optional<std::vector<HumanBodyPoseObservation>> observations{std::vector{stanceObservation()}};

void BM_BuildPoses(benchmark::State& state) {
    const auto theme = defaultTheme();
    for (auto _ : state) benchmark::DoNotOptimize(Pose::from(observations, {width, height}, theme));
}
BENCHMARK(BM_BuildPoses);

void BM_Verdict(benchmark::State& state) {
    // Poses are built before the loop, so that only the verdict is timed.
    const auto poses = Pose::from(observations, {width, height}, defaultTheme());
    for (auto _ : state) benchmark::DoNotOptimize(DetectionFeedbackGenerator::generateFeedback(poses, true, true));
}
BENCHMARK(BM_Verdict);

void BM_Overlay(benchmark::State& state) {
    const auto poses = Pose::from(observations, {width, height}, defaultTheme());
    // One verdict serves every iteration, which keeps its cost out of the overlay's time.
    const auto acceptability =
        mapPoseResultToAcceptability(DetectionFeedbackGenerator::generateFeedback(poses, true, true));
    for (auto _ : state) {
        // A new canvas each iteration keeps overlays from piling up on one another; its creation
        // is part of the measured time.
        platform::Canvas canvas(width, height, 1);
        // Cancels the canvas's initial transform, leaving the identity, and so must come before
        // any drawing. The scale passed below then maps unit coordinates straight to pixels: (0.5,
        // 0.80) becomes (360, 1024).
        canvas.concatenate(*canvas.currentTransform().inverted());
        for (const auto& pose : *poses) {
            pose.drawWireframeToContext(canvas, platform::AffineTransform::scale(width, height), acceptability);
        }
        benchmark::DoNotOptimize(canvas.makeBitmap());
    }
}
BENCHMARK(BM_Overlay)->Unit(benchmark::kMillisecond);

void BM_WholeFrame(benchmark::State& state) {
    const auto theme = defaultTheme();
    for (auto _ : state) {
        // Unlike in the benchmarks above, poses and verdict are made anew in each iteration, so
        // the time covers all three stages together; only the theme is shared.
        const auto poses = Pose::from(observations, {width, height}, theme);
        const auto feedback = DetectionFeedbackGenerator::generateFeedback(poses, true, true);
        platform::Canvas canvas(width, height, 1);
        canvas.concatenate(*canvas.currentTransform().inverted());
        for (const auto& pose : *poses) {
            pose.drawWireframeToContext(canvas, platform::AffineTransform::scale(width, height),
                                        mapPoseResultToAcceptability(feedback));
        }
        benchmark::DoNotOptimize(canvas.makeBitmap());
    }
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
