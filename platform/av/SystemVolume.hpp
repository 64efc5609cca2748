#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/av/VolumeBackend.hpp"
#include "platform/foundation/Export.hpp"

namespace platform {
class DispatchQueue;
}

namespace platform::av {

class SystemVolume;

namespace detail {
struct VolumeObserver;
}

// Keeps a volume handler registered while it lives; destroying it (or `cancel()`) ends the
// observation, after which the handler is never called again.
class VolumeObservation {
public:
    VolumeObservation() = default;
    VolumeObservation(VolumeObservation&&) noexcept = default;
    VolumeObservation& operator=(VolumeObservation&& other) noexcept;
    ~VolumeObservation() { cancel(); }
    void cancel();
    bool isActive() const { return entry_ != nullptr; }

private:
    friend class SystemVolume;
    explicit VolumeObservation(std::shared_ptr<detail::VolumeObserver> entry) : entry_(std::move(entry)) {}
    std::shared_ptr<detail::VolumeObserver> entry_;
};

// The system output volume as a service. Reads are synchronous. A set is applied on the main queue at
// least 0.01 s later, sets keep their call order, and the backend reports the new value. Observers
// hear of new values only, on the service's own notification thread (never the main one), in order.
class OVRIX_API SystemVolume {
public:
    // The process-wide service. Its backend is the simulated volume, or, when OVRIX_VOLUME_BACKEND=pulse,
    // the desktop sound server's default output (falling back to the simulated volume if unreachable).
    static SystemVolume& shared();

    explicit SystemVolume(std::shared_ptr<VolumeBackend> backend);
    ~SystemVolume();
    SystemVolume(const SystemVolume&) = delete;
    SystemVolume& operator=(const SystemVolume&) = delete;

    // The current output volume in [0, 1]; a value the service reported reads back as the same float.
    float volume() const;
    // Schedules the change and returns at once. Values outside [0, 1] are clamped; a non-finite value is
    // refused (false, nothing scheduled). Setting the volume it already has reports nothing. When the
    // change is scheduled, `completion` runs on the main queue right after the system took it (true) or
    // refused it (false): a refusal is never reported to observers, as the volume did not change.
    bool setVolume(float volume, std::function<void(bool taken)> completion = nullptr);
    VolumeObservation observe(std::function<void(float volume)> handler);

    // Replaces the backend (the scene installs its simulated device; tests install a fresh one).
    void setBackend(std::shared_ptr<VolumeBackend> backend);
    std::shared_ptr<VolumeBackend> backend() const;
    // The simulated backend when that is the one in use, otherwise null.
    std::shared_ptr<class SimulatedVolumeBackend> simulatedBackend() const;

    // Waits until every report made so far has reached the observers.
    void waitForNotifications();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform::av
