/*
 * Reads and sets the volume of PulseAudio's default sink and reports its changes. connect() starts
 * libpulse's thread, waits for the context and a first sink report, then subscribes to events. A
 * sink or server event asks for the default sink again, and the answer refreshes the cached state
 * that read() returns. apply() only sends a request; the cached level follows when the server
 * reports it. The mainloop lock covers libpulse calls, while `mutex` covers the cached state.
 */
#include "platform/av/PulseVolumeBackend.hpp"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>

namespace platform::av {

struct PulseVolumeBackend::Connection {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;

    // Guarded by `mutex` (written on the sound server's thread, read on any).
    mutable std::mutex mutex;
    std::string sinkName;
    pa_channel_map channelMap{};
    pa_volume_t raw = PA_VOLUME_MUTED;
    float volume = 0;
    bool known = false;
    // The last value we set, so that its report reads back as exactly that float.
    std::optional<std::pair<pa_volume_t, float>> lastSet;
    ChangeHandler handler;

    // Also runs on a half-built connection when connect() gives up, hence the null checks. The
    // thread is stopped first so that no callback runs while the context is released.
    ~Connection() {
        if (loop != nullptr) pa_threaded_mainloop_stop(loop);
        if (context != nullptr) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop != nullptr) pa_threaded_mainloop_free(loop);
    }

    static void onState(pa_context*, void* self) {
        pa_threaded_mainloop_signal(static_cast<Connection*>(self)->loop, 0);
    }

    static void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
        auto* self = static_cast<Connection*>(userdata);
        // The end of the answer, or an error, arrives as a call without a sink; it wakes
        // connect(), which waits for the operation to finish.
        if (eol != 0 || info == nullptr) {
            pa_threaded_mainloop_signal(self->loop, 0);
            return;
        }
        // Levels amplified above 100% are capped, so read() stays within 0 to 1.
        const pa_volume_t raw = std::min(pa_cvolume_avg(&info->volume), PA_VOLUME_NORM);
        std::lock_guard lock(self->mutex);
        self->sinkName = info->name;
        self->channelMap = info->channel_map;
        const bool changed = self->known && raw != self->raw;
        self->raw = raw;
        // Setting 0.3 sends 19661, and 19661 / 65536 would read back as about 0.300003; the
        // remembered float avoids that drift.
        self->volume = self->lastSet && self->lastSet->first == raw
                           ? self->lastSet->second
                           : static_cast<float>(raw) / static_cast<float>(PA_VOLUME_NORM);
        self->known = true;
        // The first report only fills the cache. The handler runs on libpulse's thread with
        // `mutex` held, so it must not call read(), apply() or setChangeHandler().
        if (changed && self->handler) self->handler(self->volume);
    }

    static void onEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t, void* self) {
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        // Server events matter because the default sink itself can change.
        if (facility != PA_SUBSCRIPTION_EVENT_SINK && facility != PA_SUBSCRIPTION_EVENT_SERVER) return;
        if (auto* op = pa_context_get_sink_info_by_name(context, "@DEFAULT_SINK@", onSinkInfo, self)) {
            pa_operation_unref(op);
        }
    }
};

std::shared_ptr<PulseVolumeBackend> PulseVolumeBackend::connect() {
    auto c = std::make_unique<Connection>();
    c->loop = pa_threaded_mainloop_new();
    if (c->loop == nullptr) return nullptr;
    c->context = pa_context_new(pa_threaded_mainloop_get_api(c->loop), "OvrixKit");
    if (c->context == nullptr) return nullptr;
    pa_context_set_state_callback(c->context, Connection::onState, c.get());
    if (pa_context_connect(c->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return nullptr;
    if (pa_threaded_mainloop_start(c->loop) < 0) return nullptr;

    pa_threaded_mainloop_lock(c->loop);
    pa_context_state_t state;
    // Waiting releases the mainloop lock, so onState can run and signal; a failed or terminated
    // context ends the loop too.
    while ((state = pa_context_get_state(c->context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state)) {
        pa_threaded_mainloop_wait(c->loop);
    }
    bool ready = state == PA_CONTEXT_READY;
    if (ready) {
        pa_operation* op = pa_context_get_sink_info_by_name(c->context, "@DEFAULT_SINK@", Connection::onSinkInfo,
                                                            c.get());
        while (op != nullptr && pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            pa_threaded_mainloop_wait(c->loop);
        }
        if (op != nullptr) pa_operation_unref(op);
        pa_context_set_subscribe_callback(c->context, Connection::onEvent, c.get());
        if (auto* sub = pa_context_subscribe(
                c->context,
                static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
                nullptr, nullptr)) {
            pa_operation_unref(sub);
        }
    }
    pa_threaded_mainloop_unlock(c->loop);
    {
        std::lock_guard lock(c->mutex);
        // Without a default sink no report set `known`, so connecting fails even though the
        // context is ready.
        ready = ready && c->known;
    }
    if (!ready) return nullptr;
    return std::shared_ptr<PulseVolumeBackend>(new PulseVolumeBackend(std::move(c)));
}

PulseVolumeBackend::PulseVolumeBackend(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

PulseVolumeBackend::~PulseVolumeBackend() = default;

float PulseVolumeBackend::read() const {
    std::lock_guard lock(connection_->mutex);
    return connection_->volume;
}

bool PulseVolumeBackend::apply(float volume) {
    auto& c = *connection_;
    const auto raw = static_cast<pa_volume_t>(std::lround(double{volume} * PA_VOLUME_NORM));
    pa_cvolume levels;
    std::string sink;
    {
        std::lock_guard lock(c.mutex);
        if (raw == c.raw) return true;  // already there: the server would report nothing
        c.lastSet = std::make_pair(raw, volume);
        pa_cvolume_set(&levels, std::max<uint8_t>(c.channelMap.channels, 1), raw);
        sink = c.sinkName;
    }
    // `mutex` is released before this lock is taken: onSinkInfo takes `mutex` while libpulse's
    // thread holds the mainloop lock, so nesting them the other way round could deadlock.
    pa_threaded_mainloop_lock(c.loop);
    pa_operation* op = pa_context_set_sink_volume_by_name(c.context, sink.c_str(), &levels, nullptr, nullptr);
    pa_threaded_mainloop_unlock(c.loop);
    // True means that the request was queued, not that the server carried it out.
    if (op == nullptr) return false;
    pa_operation_unref(op);
    return true;
}

void PulseVolumeBackend::setChangeHandler(ChangeHandler handler) {
    std::lock_guard lock(connection_->mutex);
    connection_->handler = std::move(handler);
}

}  // namespace platform::av
