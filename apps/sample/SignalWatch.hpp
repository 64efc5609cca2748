#pragma once

#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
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
//
// An ending signal ends the program within two seconds whatever the main thread is doing (waiting for
// a display that does not answer, say): from the signal on, the main queue must run a block the watch
// posts within kAnswerWithin, and keep doing so every kLookEvery, else the signal ends the process as
// it ends one that does not take it (status 128 + n), what the scan recorded left for the next start
// to remove. A second ending signal ends it at once, the same way. Once the program has said how the
// scan ended (outcomeReported()), that line is the last word: a teardown that does not answer, or a
// second signal, then ends the process with the status the outcome gave (128 + n after signal n),
// saying nothing.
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
    // The outcome is said, and what the scan recorded dealt with: nothing is left to say, and the
    // process ends with `status` (0 to 255).
    void outcomeReported(int status) { reportedStatus_.store(status); }

    static constexpr std::chrono::milliseconds kAnswerWithin{1200};
    static constexpr std::chrono::milliseconds kLookEvery{200};

private:
    void watch();
    void deliver(int signal);
    // Posts a block that counts itself answered once the main queue runs it.
    void ask();
    void closeDescriptors();

    int signals_ = -1;      // signalfd
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::function<void(int)> handler_;
    std::optional<int> first_;
    std::optional<int> undelivered_;
    // Blocks the watch posted that the main queue ran: shared with them, which may outlive the watch.
    std::shared_ptr<std::atomic<unsigned>> answered_;
    std::atomic<int> reportedStatus_{-1};  // none yet
    sigset_t before_{};  // the mask of the thread that made the watch, put back when it goes
};

}  // namespace ovrix::sample
