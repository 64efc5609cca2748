// The main queue's cost per block: what a frame pays for each block the camera, the motion sensor
// and the published values post to the main thread.

#include <benchmark/benchmark.h>

#include "platform/dispatch/RunLoop.hpp"

namespace {

void BM_MainQueuePostAndDrain(benchmark::State& state) {
    auto& loop = platform::RunLoop::main();
    loop.adoptCurrentThread();
    const auto blocks = state.range(0);
    int ran = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < blocks; ++i) loop.post([&ran] { ++ran; });
        loop.drain();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * blocks);
}
BENCHMARK(BM_MainQueuePostAndDrain)->Arg(100);

}  // namespace
