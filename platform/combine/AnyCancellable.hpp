#pragma once

#include <utility>

#include "platform/foundation/Export.hpp"
#include "platform/functional/Closure.hpp"

namespace platform {

// Something that can be stopped: a subscription or a timer connection.
class OVRIX_API Cancellable {
public:
    virtual ~Cancellable() = default;
    virtual void cancel() = 0;
};

// The handle of a subscription. Releasing it, replacing it or calling cancel() ends the
// subscription; cancelling twice does nothing. Move-only.
class OVRIX_API AnyCancellable final : public Cancellable {
public:
    AnyCancellable() = default;
    explicit AnyCancellable(Closure<void()> cancel) : cancel_(std::move(cancel)) {}
    AnyCancellable(AnyCancellable&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    AnyCancellable& operator=(AnyCancellable&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    AnyCancellable(const AnyCancellable&) = delete;
    AnyCancellable& operator=(const AnyCancellable&) = delete;
    ~AnyCancellable() override { cancel(); }

    void cancel() override {
        if (auto action = std::exchange(cancel_, nullptr)) action();
    }

    // True while it holds a subscription that has not been cancelled.
    explicit operator bool() const { return static_cast<bool>(cancel_); }

private:
    Closure<void()> cancel_;
};

}  // namespace platform
