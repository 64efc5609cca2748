#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace ovrix::sample {

// SIGINT (Ctrl-C), SIGTERM and SIGHUP (the terminal closed), taken from their default actions (which
// end the process at once, or, once the audio library has put its own handler in place, do nothing a
// headless run can see) and handed to the main run loop. Make it before any other thread starts: the
// signals are blocked in every thread, and one thread of its own takes them from a signalfd and posts
// the handler to the main queue, so nothing runs in a signal handler. A set-up that fails throws and
// leaves the process as it found it: no descriptor kept, the signals unblocked again.
class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Runs on the main queue for each signal that comes; one that came before is handed over now.
    void onSignal(std::function<void(int signal)> handler);
    // The first signal that came.
    std::optional<int> received() const;

private:
    void watch();
    void deliver(int signal);
    void closeDescriptors();

    int signals_ = -1;      // signalfd
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::function<void(int)> handler_;
    std::optional<int> first_;
    std::optional<int> undelivered_;
};

}  // namespace ovrix::sample
