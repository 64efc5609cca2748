/*
 * Applies volume sets to the backend from the main queue and carries the values the backend
 * reports to the observers on a separate queue. A set tells observers nothing itself: only the
 * backend's change handler starts a delivery. The state's mutex guards the backend pointer and the
 * observer list, and is released before a backend or a handler is called, so either may call back
 * into the service.
 */
#include "platform/av/SystemVolume.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/av/PulseVolumeBackend.hpp"
#include "platform/av/SimulatedVolumeBackend.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

namespace platform::av {

namespace detail {

// Shared by the observation, which owns it, and the service, which holds it weakly. Its mutex is
// held while the handler runs.
struct VolumeObserver {
    // Recursive: a handler may end its own observation.
    std::recursive_mutex mutex;
    bool alive = true;
    std::function<void(float)> handler;
};

}  // namespace detail

namespace {

// The system takes a new volume in a later turn of the main loop, never within the caller's turn.
constexpr double applyDelay = 0.01;

}  // namespace

VolumeObservation& VolumeObservation::operator=(VolumeObservation&& other) noexcept {
    // Moving onto itself would cancel the observation and lose it.
    if (this != &other) {
        cancel();
        entry_ = std::move(other.entry_);
    }
    return *this;
}

// Waits for a handler running on another thread, so the caller must not hold a lock that handler
// needs.
void VolumeObservation::cancel() {
    if (!entry_) return;
    // Held until the lock is released: a delivery may drop the other reference meanwhile.
    const std::shared_ptr<detail::VolumeObserver> entry = std::move(entry_);
    std::lock_guard lock(entry->mutex);
    entry->alive = false;
    entry->handler = nullptr;
}

struct SystemVolume::State : std::enable_shared_from_this<State> {
    mutable std::mutex mutex;
    std::shared_ptr<VolumeBackend> backend;
    std::vector<std::weak_ptr<detail::VolumeObserver>> observers;
    DispatchQueue notifier{"SystemVolume Notifications"};

    // Only queues the value, so the backend's reporting thread never runs a handler.
    void report(float volume) {
        std::weak_ptr<State> weak = weak_from_this();
        notifier.async([weak, volume] {
            if (auto state = weak.lock()) state->deliver(volume);
        });
    }

    // Works on a snapshot of the observers, so handlers may add or end observations; one added
    // meanwhile does not get this value.
    void deliver(float volume) {
        std::vector<std::shared_ptr<detail::VolumeObserver>> targets;
        {
            std::lock_guard lock(mutex);
            std::erase_if(observers, [](const auto& o) { return o.expired(); });
            for (auto& o : observers) {
                if (auto observer = o.lock()) targets.push_back(std::move(observer));
            }
        }
        for (auto& observer : targets) {
            std::lock_guard lock(observer->mutex);
            // The observation may have been cancelled after the snapshot was taken.
            if (!observer->alive || !observer->handler) continue;
            // A copy, so a handler that ends its own observation does not destroy itself mid-call.
            const auto handler = observer->handler;
            handler(volume);
        }
    }
};

SystemVolume& SystemVolume::shared() {
    // Never destroyed: observers and pending sets may still reach it while the process exits.
    static SystemVolume& service = *new SystemVolume([]() -> std::shared_ptr<VolumeBackend> {
        // Read once, on first use; later changes to the variable have no effect.
        const char* choice = std::getenv("OVRIX_VOLUME_BACKEND");
        if (choice != nullptr && std::strcmp(choice, "pulse") == 0) {
            if (auto pulse = PulseVolumeBackend::connect()) return pulse;
            std::fprintf(stderr, "volume: the sound server is not reachable; using the simulated volume\n");
        }
        return std::make_shared<SimulatedVolumeBackend>();
    }());
    return service;
}

SystemVolume::SystemVolume(std::shared_ptr<VolumeBackend> backend) : state_(std::make_shared<State>()) {
    setBackend(std::move(backend));
}

SystemVolume::~SystemVolume() {
    // Stops new reports first, then lets those already queued run while the state still exists.
    if (auto backend = this->backend()) backend->setChangeHandler(nullptr);
    state_->notifier.sync([] {});
}

float SystemVolume::volume() const {
    auto backend = this->backend();
    return backend ? backend->read() : 0.0f;
}

bool SystemVolume::setVolume(float volume, std::function<void(bool taken)> completion) {
    // Clamping would let NaN through, as its comparisons are all false; 1.7 merely becomes 1.
    if (!std::isfinite(volume)) {
        std::fprintf(stderr, "volume: refused a non-finite output volume\n");
        return false;
    }
    const float bounded = std::clamp(volume, 0.0f, 1.0f);
    std::weak_ptr<State> weak = state_;
    DispatchQueue::main().asyncAfter(applyDelay, [weak, bounded, completion = std::move(completion)] {
        auto state = weak.lock();
        // A service destroyed during the delay drops the set, and its completion does not run.
        if (!state) return;
        std::shared_ptr<VolumeBackend> backend;
        {
            std::lock_guard lock(state->mutex);
            // Chosen now, not when the set was called: a backend installed during the delay takes
            // the change.
            backend = state->backend;
        }
        const bool taken = backend && backend->apply(bounded);
        if (backend && !taken) {
            std::fprintf(stderr, "volume: the system did not take the output volume %g\n", double{bounded});
        }
        if (completion) completion(taken);
    });
    return true;
}

VolumeObservation SystemVolume::observe(std::function<void(float volume)> handler) {
    auto observer = std::make_shared<detail::VolumeObserver>();
    // Filled in before the observer is listed, while no delivery can see it. The current volume is
    // not sent to it.
    observer->handler = std::move(handler);
    std::lock_guard lock(state_->mutex);
    state_->observers.push_back(observer);
    return VolumeObservation(std::move(observer));
}

void SystemVolume::setBackend(std::shared_ptr<VolumeBackend> backend) {
    std::shared_ptr<VolumeBackend> previous;
    {
        std::lock_guard lock(state_->mutex);
        previous = std::exchange(state_->backend, backend);
    }
    // Cleared before the new handler goes in: if the same backend is passed again, the reverse
    // order would leave it without one.
    if (previous) previous->setChangeHandler(nullptr);
    if (backend) {
        // A strong reference would form a cycle of state, backend and handler that keeps all three
        // alive.
        std::weak_ptr<State> weak = state_;
        backend->setChangeHandler([weak](float volume) {
            if (auto state = weak.lock()) state->report(volume);
        });
    }
}

std::shared_ptr<VolumeBackend> SystemVolume::backend() const {
    std::lock_guard lock(state_->mutex);
    return state_->backend;
}

std::shared_ptr<SimulatedVolumeBackend> SystemVolume::simulatedBackend() const {
    return std::dynamic_pointer_cast<SimulatedVolumeBackend>(backend());
}

// The empty block runs behind the reports already queued. A set still in its delay is not waited
// for.
void SystemVolume::waitForNotifications() { state_->notifier.sync([] {}); }

}  // namespace platform::av
