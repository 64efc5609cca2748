#pragma once

#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Export.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace platform {

// A hint only: every queue's threads run at the process's normal priority.
enum class QualityOfService { background, utility, unspecified, userInitiated, userInteractive };

// A handle to a queue of blocks: the main queue, the background pool, or a serial queue with a
// thread of its own. Copies refer to the same queue. A serial queue runs its blocks one at a time
// in the order they were queued; its thread ends once the last handle is gone and the blocks
// already queued have run.
class OVRIX_API DispatchQueue {
public:
    // A new serial queue; the label also names its thread.
    explicit DispatchQueue(std::string label, QualityOfService qos = QualityOfService::unspecified);

    // Served by RunLoop::main() on the main thread.
    static DispatchQueue main();
    // The process's pool of background threads (concurrent, clamp(cores, 2, 4) of them); `qos` is
    // kept as a hint.
    static DispatchQueue global(QualityOfService qos = QualityOfService::unspecified);

    const std::string& label() const;
    QualityOfService qos() const;

    void async(std::function<void()> block) const;
    // Queues `block` once `delay` seconds have passed on the current clock.
    void asyncAfter(TimeInterval delay, std::function<void()> block) const;
    // Runs `block` on the queue and waits for it; an exception it throws comes back here. Called on
    // the queue itself (the main thread for main()) the block simply runs, so it cannot deadlock.
    // Waiting for the main queue only ends once the main thread serves it.
    void sync(const std::function<void()>& block) const;
    // True on a thread that is running this queue's blocks (for main(): the main thread).
    bool isCurrent() const;

    bool operator==(const DispatchQueue& other) const { return backend_ == other.backend_; }

    class Backend;

private:
    explicit DispatchQueue(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {}
    std::shared_ptr<Backend> backend_;
};

// "Await a block run on the main thread": runs `block` on the main thread and gives back its result
// (or rethrows its exception). On the main thread itself it runs at once.
template <class F>
auto awaitOnMain(F&& block) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        DispatchQueue::main().sync([&block] { block(); });
    } else {
        std::optional<R> result;
        DispatchQueue::main().sync([&block, &result] { result.emplace(block()); });
        return std::move(*result);
    }
}

}  // namespace platform
