#pragma once

#include <mutex>

#include "platform/av/VolumeBackend.hpp"
#include "platform/foundation/Export.hpp"

namespace platform::av {

// The output volume of the simulated device: a number the scene, the tests and the sample app's
// "hardware buttons" move.
class OVRIX_API SimulatedVolumeBackend : public VolumeBackend {
public:
    static constexpr int buttonSteps = 16;

    explicit SimulatedVolumeBackend(float initialVolume = 0.5f);

    float read() const override;
    bool apply(float volume) override;
    void setChangeHandler(ChangeHandler handler) override;

    // The volume buttons: one step of 1/16 up or down, snapped to the step grid and kept in [0, 1].
    void pressVolumeUp();
    void pressVolumeDown();

private:
    void change(float volume);

    mutable std::mutex mutex_;
    float volume_;
    ChangeHandler handler_;
};

}  // namespace platform::av
