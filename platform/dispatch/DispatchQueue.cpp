#include "platform/dispatch/DispatchQueue.hpp"

#include "platform/dispatch/ExceptionThrownBy.hpp"
#include "platform/dispatch/GlobalThreadCount.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/ThreadStart.hpp"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

namespace platform {

class DispatchQueue::Backend {
public:
    Backend(std::string label, QualityOfService qos) : label_(std::move(label)), qos_(qos) {}
    virtual ~Backend() = default;
    virtual void async(std::function<void()> block) = 0;
    virtual bool isCurrent() const = 0;

    const std::string& label() const { return label_; }
    QualityOfService qos() const { return qos_; }

private:
    std::string label_;
    QualityOfService qos_;
};

namespace {

// The queue whose block the calling thread is running, if it is a serial queue.
thread_local const DispatchQueue::Backend* currentSerialQueue = nullptr;
thread_local bool onBackgroundPool = false;

// A block's exception is the main thread's to handle (RunLoop::fail); the queue goes on with the next.
void runBlock(std::function<void()>& block) {
    if (std::exception_ptr failure = exceptionThrownBy(block)) RunLoop::main().fail(std::move(failure));
    block = nullptr;
}

class MainBackend final : public DispatchQueue::Backend {
public:
    MainBackend() : Backend("main", QualityOfService::userInteractive) {}
    void async(std::function<void()> block) override { RunLoop::main().post(std::move(block)); }
    bool isCurrent() const override { return RunLoop::main().isCurrentThread(); }
};

class SerialBackend final : public DispatchQueue::Backend {
public:
    SerialBackend(std::string label, QualityOfService qos)
        : Backend(std::move(label), qos), state_(std::make_shared<State>()) {
        thread_ = startThread([self = static_cast<const DispatchQueue::Backend*>(this), state = state_,
                               name = this->label().substr(0, 15)] { serve(self, state, name); });
    }

    ~SerialBackend() override {
        {
            std::lock_guard lock(state_->mutex);
            state_->ending = true;
        }
        state_->changed.notify_all();
        // The last handle can be dropped by one of this queue's own blocks: the thread then finishes
        // on its own, using only the state it shares.
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }

    void async(std::function<void()> block) override {
        {
            std::lock_guard lock(state_->mutex);
            state_->blocks.push_back(std::move(block));
        }
        state_->changed.notify_one();
    }

    bool isCurrent() const override { return currentSerialQueue == this; }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::function<void()>> blocks;
        bool ending = false;
    };

    // Touches `self` only as an identity: it may be gone once a block has run.
    static void serve(const DispatchQueue::Backend* self, const std::shared_ptr<State>& state, const std::string& name) {
        // Thread names are limited to 15 characters.
        pthread_setname_np(pthread_self(), name.c_str());
        currentSerialQueue = self;
        std::unique_lock lock(state->mutex);
        while (true) {
            state->changed.wait(lock, [&state] { return state->ending || !state->blocks.empty(); });
            if (state->blocks.empty()) break;  // ending, and everything queued has run
            auto block = std::move(state->blocks.front());
            state->blocks.pop_front();
            lock.unlock();
            runBlock(block);
            lock.lock();
        }
        currentSerialQueue = nullptr;
    }

    std::shared_ptr<State> state_;
    std::thread thread_;
};

// Threads shared by every global queue: clamp(cores, 2, 4) of them unless a test chose another
// number. A thread beyond the number ends before it would take another block. The threads start
// with the first block, and any the system would not start are tried again with the next: a pool
// short of threads still serves, and one without any refuses the block.
class BackgroundPool {
public:
    static BackgroundPool& shared() {
        static auto* pool = new BackgroundPool();
        return *pool;
    }

    void async(std::function<void()> block) {
        {
            std::lock_guard lock(mutex_);
            startThreads();
            blocks_.push_back(std::move(block));
        }
        changed_.notify_one();
    }

    unsigned threadCount() const {
        std::lock_guard lock(mutex_);
        return wanted_;
    }

    void setThreadCount(unsigned count) {
        {
            std::lock_guard lock(mutex_);
            wanted_ = count == 0 ? defaultCount() : count;
            if (!blocks_.empty()) startThreads();
        }
        changed_.notify_all();
    }

private:
    BackgroundPool() : wanted_(defaultCount()) {}

    static unsigned defaultCount() { return std::clamp(std::thread::hardware_concurrency(), 2u, 4u); }

    // Under the lock. Throws only when the pool has no thread at all.
    void startThreads() {
        while (serving_ < wanted_) {
            try {
                startThread([this] { serve(); }).detach();
            } catch (...) {
                if (serving_ == 0) throw;
                return;
            }
            ++serving_;
        }
    }

    void serve() {
        pthread_setname_np(pthread_self(), "platform.pool");
        onBackgroundPool = true;
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return serving_ > wanted_ || !blocks_.empty(); });
            if (serving_ > wanted_) break;
            auto block = std::move(blocks_.front());
            blocks_.pop_front();
            lock.unlock();
            runBlock(block);
            lock.lock();
        }
        --serving_;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> blocks_;
    unsigned wanted_;
    unsigned serving_ = 0;  // threads that have not ended
};

class GlobalBackend final : public DispatchQueue::Backend {
public:
    explicit GlobalBackend(QualityOfService qos) : Backend("global", qos) {}
    void async(std::function<void()> block) override { BackgroundPool::shared().async(std::move(block)); }
    bool isCurrent() const override { return onBackgroundPool; }
};

}  // namespace

DispatchQueue::DispatchQueue(std::string label, QualityOfService qos)
    : backend_(std::make_shared<SerialBackend>(std::move(label), qos)) {}

DispatchQueue DispatchQueue::main() {
    static auto* backend = new std::shared_ptr<Backend>(std::make_shared<MainBackend>());
    return DispatchQueue(*backend);
}

DispatchQueue DispatchQueue::global(QualityOfService qos) {
    static auto* backends = new std::array<std::shared_ptr<Backend>, 5>{
        std::make_shared<GlobalBackend>(QualityOfService::background),
        std::make_shared<GlobalBackend>(QualityOfService::utility),
        std::make_shared<GlobalBackend>(QualityOfService::unspecified),
        std::make_shared<GlobalBackend>(QualityOfService::userInitiated),
        std::make_shared<GlobalBackend>(QualityOfService::userInteractive),
    };
    return DispatchQueue((*backends)[static_cast<std::size_t>(qos)]);
}

const std::string& DispatchQueue::label() const { return backend_->label(); }

QualityOfService DispatchQueue::qos() const { return backend_->qos(); }

void DispatchQueue::async(std::function<void()> block) const { backend_->async(std::move(block)); }

void DispatchQueue::asyncAfter(TimeInterval delay, std::function<void()> block) const {
    auto clock = Clock::current();
    // Like a queued block, delayed work keeps its queue alive until it has run.
    clock->schedule(clock->now() + durationFrom(delay),
                    [backend = backend_, block = std::move(block)]() mutable { backend->async(std::move(block)); });
}

void DispatchQueue::sync(const std::function<void()>& block) const {
    if (backend_->isCurrent()) {
        block();
        return;
    }
    struct Completion {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::exception_ptr error;
    };
    auto completion = std::make_shared<Completion>();
    backend_->async([completion, &block] {
        std::exception_ptr error = exceptionThrownBy(block);
        {
            std::lock_guard lock(completion->mutex);
            completion->finished = true;
            completion->error = std::move(error);
        }
        completion->done.notify_all();
    });
    std::unique_lock lock(completion->mutex);
    completion->done.wait(lock, [&] { return completion->finished; });
    if (completion->error) std::rethrow_exception(completion->error);
}

bool DispatchQueue::isCurrent() const { return backend_->isCurrent(); }

unsigned globalThreadCount() { return BackgroundPool::shared().threadCount(); }

void setGlobalThreadCount(unsigned threads) { BackgroundPool::shared().setThreadCount(threads); }

}  // namespace platform
