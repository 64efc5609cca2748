#pragma once

#include <memory>

#include "platform/av/VolumeBackend.hpp"

namespace platform::av {

// The real output volume of a desktop: the sound server's default output, through libpulse. Opt-in
// only (OVRIX_VOLUME_BACKEND=pulse), so that nothing, tests least of all, changes a user's volume
// unasked.
class PulseVolumeBackend : public VolumeBackend {
public:
    // Connects to the sound server; null when there is none or it has no default output.
    static std::shared_ptr<PulseVolumeBackend> connect();
    ~PulseVolumeBackend() override;

    float read() const override;
    bool apply(float volume) override;
    void setChangeHandler(ChangeHandler handler) override;

    struct Connection;

private:
    explicit PulseVolumeBackend(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

}  // namespace platform::av
