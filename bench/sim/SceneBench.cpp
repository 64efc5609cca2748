// What one simulated camera frame costs: the picture, the depth map and the body-pose report.
#include <benchmark/benchmark.h>

#include <optional>

#include "platform/sim/SceneBodyPoseDetector.hpp"
#include "platform/sim/SceneRenderer.hpp"

namespace {

using namespace platform::sim;

struct Fixture {
    Scene scene;
    SceneState state;
    PinholeCamera camera{CameraIntrinsics{}, 1.0, {0, -1, 0}, true};
    Fixture() {
        PersonState person;
        person.armSpread = 22;
        person.legSpread = 6;
        scene.people.push_back(ScenePerson::standing(person));
        state = scene.stateAt(0);
    }
};

void renderPicture(benchmark::State& s) {
    const Fixture f;
    for (auto _ : s) benchmark::DoNotOptimize(SceneRenderer::renderPicture(f.scene, f.state, f.camera));
}
BENCHMARK(renderPicture)->Unit(benchmark::kMillisecond);

// Frame after frame, as the simulated camera draws them: into memory kept from the frames before.
void renderPictureIntoKeptFrames(benchmark::State& s) {
    const Fixture f;
    std::optional<platform::FrameBuffers> frames;
    for (auto _ : s) benchmark::DoNotOptimize(SceneRenderer::renderPicture(f.scene, f.state, f.camera, frames));
}
BENCHMARK(renderPictureIntoKeptFrames)->Unit(benchmark::kMillisecond);

// A phone being levelled: the empty room is worked out again for every frame.
void renderPictureTiltingPhone(benchmark::State& s) {
    const Fixture f;
    const PinholeCamera tilted[] = {{CameraIntrinsics{}, 1.0, {0, -0.97, -0.24}, true},
                                    {CameraIntrinsics{}, 1.0, {0, -0.98, -0.2}, true}};
    std::optional<platform::FrameBuffers> frames;
    int frame = 0;
    for (auto _ : s) benchmark::DoNotOptimize(SceneRenderer::renderPicture(f.scene, f.state, tilted[frame++ % 2], frames));
}
BENCHMARK(renderPictureTiltingPhone)->Unit(benchmark::kMillisecond);

void renderDepth(benchmark::State& s) {
    const Fixture f;
    for (auto _ : s) benchmark::DoNotOptimize(SceneRenderer::renderDepth(f.scene, f.state, f.camera, 180, 320));
}
BENCHMARK(renderDepth)->Unit(benchmark::kMillisecond);

void observeJoints(benchmark::State& s) {
    const Fixture f;
    for (auto _ : s) benchmark::DoNotOptimize(SceneBodyPoseDetector::observe(f.state, f.camera));
}
BENCHMARK(observeJoints)->Unit(benchmark::kMicrosecond);

// A camera frame with several people: the picture, the depth map and the joints, as the simulated
// camera makes one for each frame (30 a second of scene time). Arguments: how many people, and whether
// they stand where a scene puts them (1) or all a metre from the lens, each covering most of the
// picture (0). The number of people a scene may hold comes from these figures.
void renderFrameWithPeople(benchmark::State& s) {
    const auto count = static_cast<int>(s.range(0));
    const bool spread = s.range(1) != 0;
    Scene scene;
    for (int i = 0; i < count; ++i) {
        PersonState person;
        person.distance = spread ? 2.0 + 0.3 * i : 1.0 + 0.05 * i;
        person.lateralOffset = spread ? -0.9 + 0.3 * i : -0.2 + 0.05 * i;
        person.armSpread = 40;
        person.legSpread = 12;
        scene.people.push_back(ScenePerson::standing(person));
    }
    const SceneState state = scene.stateAt(0);
    const PinholeCamera camera{CameraIntrinsics{}, 1.0, {0, -1, 0}, true};
    std::optional<platform::FrameBuffers> frames;
    for (auto _ : s) {
        benchmark::DoNotOptimize(SceneRenderer::renderPicture(scene, state, camera, frames));
        benchmark::DoNotOptimize(SceneRenderer::renderDepth(scene, state, camera, 180, 320));
        benchmark::DoNotOptimize(SceneBodyPoseDetector::observe(state, camera));
    }
}
BENCHMARK(renderFrameWithPeople)->ArgsProduct({{1, 2, 3, 4, 6, 8}, {1, 0}})->Unit(benchmark::kMillisecond);

}  // namespace
