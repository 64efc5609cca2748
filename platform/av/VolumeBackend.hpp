#pragma once

#include <functional>

namespace platform::av {

// Where the system output volume lives. A backend reports each new value it takes (never the one it
// already had), on any thread, through the handler the volume service installs.
class VolumeBackend {
public:
    using ChangeHandler = std::function<void(float volume)>;

    virtual ~VolumeBackend() = default;
    // The current output volume, 0 to 1.
    virtual float read() const = 0;
    // Makes `volume` (already inside [0, 1]) the output volume. Returns false when the system refused it.
    virtual bool apply(float volume) = 0;
    virtual void setChangeHandler(ChangeHandler handler) = 0;
};

}  // namespace platform::av
