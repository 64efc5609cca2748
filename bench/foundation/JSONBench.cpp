// What reading JSON costs, from the text to the last value let go: a capture's pose metadata (the
// largest document the framework reads back) and a shipped scene.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/JSONReader.hpp"
#include "platform/foundation/JSONWriter.hpp"

namespace {

using platform::JSONReader;
using platform::JSONValue;

// 180 frames of one pose of 14 joints each, as pose_metadata.json holds them (about 400 KB).
std::string poseMetadata() {
    JSONValue frames = JSONValue::array();
    for (int frame = 0; frame < 180; ++frame) {
        JSONValue joints = JSONValue::array();
        for (int joint = 0; joint < 14; ++joint) {
            joints.append(JSONValue::object()
                              .set("name", "left_joint_" + std::to_string(joint))
                              .set("x", 0.1 * joint + frame)
                              .set("y", 0.37 * joint)
                              .set("z", -1));
        }
        JSONValue pose = JSONValue::object().set("jointMetadata", std::move(joints)).set("poseId", 0);
        frames.append(JSONValue::object()
                          .set("filename", "frame_" + std::to_string(frame) + ".jpeg")
                          .set("poses", JSONValue::array().append(std::move(pose))));
    }
    return platform::JSONWriter::write(frames);
}

void readPoseMetadata(benchmark::State& state) {
    const std::string text = poseMetadata();
    for (auto _ : state) {
        const auto document = JSONReader::parse(text);
        benchmark::DoNotOptimize(document[179]["poses"][0]["jointMetadata"][13]["x"].number());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(readPoseMetadata)->Unit(benchmark::kMillisecond);

void readScene(benchmark::State& state) {
    const std::string text =
        platform::FileManager::defaultManager().readText(OVRIX_SCENES_DIR "/guided-capture.json");
    for (auto _ : state) benchmark::DoNotOptimize(JSONReader::parse(text).keys());
}
BENCHMARK(readScene)->Unit(benchmark::kMicrosecond);

}  // namespace
