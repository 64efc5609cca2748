#pragma once

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/RunLoop.hpp"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// The outcome of an asynchronous throwing operation: a value or the exception it threw.
template <class T>
class Result {
public:
    static Result success(T value) { return Result(std::move(value)); }
    static Result failure(std::exception_ptr error) { return Result(std::move(error)); }

    bool hasValue() const { return std::holds_alternative<T>(outcome_); }
    // The value, or the error rethrown.
    const T& value() const {
        if (!hasValue()) std::rethrow_exception(std::get<std::exception_ptr>(outcome_));
        return std::get<T>(outcome_);
    }
    std::exception_ptr error() const { return hasValue() ? nullptr : std::get<std::exception_ptr>(outcome_); }

private:
    explicit Result(T value) : outcome_(std::move(value)) {}
    explicit Result(std::exception_ptr error) : outcome_(std::move(error)) {}
    std::variant<T, std::exception_ptr> outcome_;
};

template <>
class Result<void> {
public:
    static Result success() { return Result(nullptr); }
    static Result failure(std::exception_ptr error) { return Result(std::move(error)); }

    bool hasValue() const { return error_ == nullptr; }
    void value() const {
        if (error_) std::rethrow_exception(error_);
    }
    std::exception_ptr error() const { return error_; }

private:
    explicit Result(std::exception_ptr error) : error_(std::move(error)) {}
    std::exception_ptr error_;
};

// A handle to an asynchronous throwing operation started with runTask(). Copies share the operation.
template <class T>
class Task {
public:
    bool isDone() const {
        std::lock_guard lock(state_->mutex);
        return state_->result.has_value();
    }

    // Waits for the outcome and gives the value or rethrows the error. On the main thread it keeps
    // serving the main queue while it waits, so an operation that awaits the main thread still ends.
    T get() const {
        if (RunLoop::main().isCurrentThread()) {
            RunLoop::main().runUntil([this] { return isDone(); });
        }
        std::unique_lock lock(state_->mutex);
        state_->finished.wait(lock, [this] { return state_->result.has_value(); });
        if constexpr (std::is_void_v<T>) {
            state_->result->value();
        } else {
            return state_->result->value();
        }
    }

    // Hands the outcome to `handler` in a main-queue block once the operation has ended.
    void onMain(std::function<void(const Result<T>&)> handler) const {
        std::unique_lock lock(state_->mutex);
        if (!state_->result) {
            state_->handlers.push_back(std::move(handler));
            return;
        }
        lock.unlock();
        DispatchQueue::main().async([state = state_, handler = std::move(handler)] { handler(*state->result); });
    }

    struct State {
        std::mutex mutex;
        std::condition_variable finished;
        std::optional<Result<T>> result;
        std::vector<std::function<void(const Result<T>&)>> handlers;

        void finish(Result<T> outcome, const std::shared_ptr<State>& self) {
            std::vector<std::function<void(const Result<T>&)>> waiting;
            {
                std::lock_guard lock(mutex);
                result.emplace(std::move(outcome));
                waiting.swap(handlers);
            }
            finished.notify_all();
            RunLoop::main().wakeUp();
            for (auto& handler : waiting) {
                DispatchQueue::main().async([self, handler = std::move(handler)] { handler(*self->result); });
            }
        }
    };

    explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
    std::shared_ptr<State> state_;
};

// Runs `body` on `queue` (never inline, also when called on that queue). Keep the Task to wait for
// the outcome; dropping it leaves the operation running and its outcome unread.
template <class F>
auto runTask(const DispatchQueue& queue, F&& body) -> Task<std::invoke_result_t<std::decay_t<F>&>> {
    using T = std::invoke_result_t<std::decay_t<F>&>;
    auto state = std::make_shared<typename Task<T>::State>();
    queue.async([state, body = std::forward<F>(body)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                body();
                state->finish(Result<T>::success(), state);
            } else {
                state->finish(Result<T>::success(body()), state);
            }
        } catch (...) {
            state->finish(Result<T>::failure(std::current_exception()), state);
        }
    });
    return Task<T>(std::move(state));
}

// Runs `body` on the background pool, also when called from the main thread. A body that waits
// (for a Task, a lock held by another task, ...) belongs on a queue of its own instead: waiting on the
// pool for work queued behind it on the pool never ends when every thread of the pool waits.
template <class F>
auto runTask(F&& body) -> Task<std::invoke_result_t<std::decay_t<F>&>> {
    return runTask(DispatchQueue::global(), std::forward<F>(body));
}

}  // namespace platform
