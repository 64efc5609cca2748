#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include "platform/device/IdleTimer.hpp"

namespace platform {

class X11WindowWatch;

// The idle timer while a window is up: disabled, it keeps the display's screensaver off. Called on
// the main thread; once the host is gone, or its display lost, it only keeps the state.
class ScreenSaverIdleTimer final : public device::IdleTimer {
public:
    explicit ScreenSaverIdleTimer(std::weak_ptr<X11WindowWatch> watch) : watch_(std::move(watch)) {}
    void setIdleTimerDisabled(bool disabled) override;
    bool isIdleTimerDisabled() const override { return disabled_.load(); }

private:
    std::weak_ptr<X11WindowWatch> watch_;
    std::atomic<bool> disabled_{false};
};

}  // namespace platform
