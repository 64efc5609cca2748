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
// a display that does not answer, say): from the signal on, a block the watch posts must leave the main
// queue within kAnswerWithin (run there, or dropped with the queue by the main thread, as a virtual
// clock made anew drops it), and keep doing so every kLookEvery, else the signal ends the process as
// it ends one that does not take it (status 128 + n), what the scan recorded left for the next start
// to remove. A second ending signal ends it at once, the same way.
//
// Once the program says how the scan ended, nobody serves the main queue any more: from
// lastResortOnly() on, a signal is handed to nobody, and the process must end by itself within
// kAnswerWithin of it (for one that came before, of the watch's next look), else the last resort ends
// it as above; the watch then outlives its object, so that this holds to the process's very end. Once
// the status is settled (settle(), before the outcome is printed, once what the scan recorded is dealt
// with), the last resort ends the process with that status instead, saying nothing: no ending signal
// changes the status or adds a line, and the signals stay blocked until the process has exited. Nor
// does it cut the outcome off: until the program says it has been said (outcomeSaid()), the last
// resort, a second signal's included, waits for it, up to kAnswerWithin from the settling (an output
// that does not take it, a pipe nobody reads, holds the process no longer). Neither that wait nor,
// once nothing is handed over, the process's own ending outlasts kEndedWithin from the first signal
// when it begins within it (a main thread that took the signal and ended the flow later keeps them
// whole).
//
// The last resort's line is the program's last output: before it is written, the standard outputs
// are taken from every other thread (stdio's streams locked for good, descriptors 1 and 2 led to
// /dev/null), so that nothing they write after it reaches the outputs; an output that does not take
// the line within kLastWordSaidWithin goes without it.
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
    // No signal is handed over from now on, and the watch lasts to the process's end.
    void lastResortOnly();
    // The process ends with `status` (0 to 255), whatever comes, and the last resort says nothing: call
    // it once what the scan recorded is dealt with, before the outcome is said, which is then the last
    // word. Implies lastResortOnly().
    void settle(int status);
    // The outcome has been said: the last resort, once settled, no longer waits for it.
    void outcomeSaid();
    // Where the last resort's line goes: standard error unless the program keeps that quiet.
    void sayOn(int descriptor);

    static constexpr std::chrono::milliseconds kAnswerWithin{1200};
    static constexpr std::chrono::milliseconds kLookEvery{200};
    // From the first ending signal, the last the watch waits for anything (less than the two seconds
    // it promises, for the last word and the process's exit).
    static constexpr std::chrono::milliseconds kEndedWithin{1600};
    // How long the last resort waits for a stdio stream another thread is writing, and for an output
    // to take its line.
    static constexpr std::chrono::milliseconds kOutputsTakenWithin{50};
    static constexpr std::chrono::milliseconds kLastWordSaidWithin{150};

private:
    // What the watching thread shares with the object, and keeps once the status is settled.
    struct State;
    static void watch(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
    std::thread thread_;
    sigset_t before_{};  // the mask of the thread that made the watch, put back when it goes unsettled
};

}  // namespace ovrix::sample
