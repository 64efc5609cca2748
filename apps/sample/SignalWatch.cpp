#include "apps/sample/SignalWatch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/ExceptionThrownBy.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/ThreadStart.hpp"

namespace ovrix::sample {

struct SignalWatch::State {
    int signals = -1;  // signalfd
    int stopPipe[2] = {-1, -1};
    std::atomic<int> sayOn{2};
    // Guards the handler and what came, and orders settling against posting to the main queue: once
    // settle() has returned, nothing more is posted (the queue may be gone as the process exits).
    std::mutex mutex;
    std::function<void(int)> handler;
    std::optional<int> first;
    std::chrono::steady_clock::time_point firstAt;  // when the watch read it
    std::optional<int> undelivered;
    bool handing = true;  // signals are handed to the main queue
    std::chrono::steady_clock::time_point handedLastAt;  // once they are not
    int settled = -1;     // the status, once settled
    std::chrono::steady_clock::time_point settledAt;
    bool said = false;  // the outcome, once settled
    std::condition_variable saidChanged;
    // Blocks the watch posted that have left the main queue: shared with them, which may outlive the
    // watch.
    std::shared_ptr<std::atomic<unsigned>> answered = std::make_shared<std::atomic<unsigned>>(0);

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() { closeEach({signals, stopPipe[0], stopPipe[1]}); }
    static void closeEach(std::initializer_list<int> descriptors) {
        for (const int descriptor : descriptors) {
            if (descriptor >= 0) ::close(descriptor);
        }
    }
    bool handingOver() {
        std::lock_guard lock(mutex);
        return handing;
    }
    // Ends the process with its settled status once the outcome has been said, or kAnswerWithin after
    // the settling, and never later than the signal's own bound; returns when the status is not
    // settled.
    void endAsSettled() {
        std::unique_lock lock(mutex);
        if (settled < 0) return;
        saidChanged.wait_until(lock, withinTheSignalsBound(settledAt, settledAt + kAnswerWithin), [this] { return said; });
        ::_exit(settled);
    }
    // A wait from `from` until `until`, cut at the end of the first signal's bound when it began
    // within it. One that began later (the main thread took the signal, and its ending took longer)
    // keeps its length. Under the mutex.
    std::chrono::steady_clock::time_point withinTheSignalsBound(std::chrono::steady_clock::time_point from,
                                                                std::chrono::steady_clock::time_point until) const {
        if (!first || from >= firstAt + kEndedWithin) return until;
        return std::min(until, firstAt + kEndedWithin);
    }
    // When the process must have ended by itself, seen at `now` that nothing is handed over.
    std::chrono::steady_clock::time_point endsBy(std::chrono::steady_clock::time_point now) {
        std::lock_guard lock(mutex);
        return withinTheSignalsBound(handedLastAt, now + kAnswerWithin);
    }
    void stopHanding() {
        if (!handing) return;
        handing = false;
        handedLastAt = std::chrono::steady_clock::now();
    }
    // Hand the signal to the main queue, and post a block that counts itself answered once it leaves
    // the main queue: false, doing nothing, once nothing is handed over.
    bool deliver(int signal);
    bool ask();
};

namespace {

// The signals that end the program, less those it was started with ignored (`nohup`, a job started
// in the background by a shell): they stay ignored.
sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
        sigaddset(&set, signal);
    }
    return set;
}

// The standard outputs taken from every other thread of the process, which is about to end: no
// stdio write of theirs is under way once this returns, and none starts (the streams' locks are held,
// never to be let go); one that holds a lock for longer than `patience` (stuck on an output nobody
// reads) is passed over. Descriptors 1 and 2 then lead nowhere, for writes that go around stdio.
// Returns a descriptor of `descriptor`'s output for the last word, or `descriptor` itself when none
// can be made. Nothing here may allocate.
int takeTheOutputs(int descriptor, std::chrono::milliseconds patience) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (FILE* stream : {stdout, stderr}) {
        while (::ftrylockfile(stream) != 0 && std::chrono::steady_clock::now() < giveUp) ::usleep(1000);
    }
    const int own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (own < 0) return descriptor;
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
        ::dup2(nowhere, 1);
        ::dup2(nowhere, 2);
        ::close(nowhere);
    }
    return own;
}

// Writes `line` to `descriptor` in one write, once it takes it within `patience`: an output nobody
// reads (a full pipe) does not hold the process.
void sayWithin(int descriptor, const char* line, std::size_t length, std::chrono::milliseconds patience) {
    pollfd writable{descriptor, POLLOUT, 0};
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (true) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now()).count();
        const int ready = ::poll(&writable, 1, static_cast<int>(std::max<long long>(0, left)));
        if (ready > 0 && (writable.revents & POLLOUT) != 0) break;
        if (ready == 0 || (ready < 0 && errno != EINTR) || (ready > 0 && (writable.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)) return;
    }
    [[maybe_unused]] const auto written = ::write(descriptor, line, length);
}

// Ends the process as `signal` ends one that does not take it, saying why first on `descriptor`
// ("ovrix-sample: SIGTERM" + `why`), as the program's last output: nothing another thread writes
// from then on reaches the outputs. Nothing here may allocate. Called on the watch's thread.
[[noreturn]] void endBy(int descriptor, int signal, const char* why, int before = 0) {
    const auto name = [](int number) {
        const char* abbreviation = ::sigabbrev_np(number);
        return abbreviation != nullptr ? abbreviation : "?";
    };
    // One write: a line another thread prints at the same moment must not split this one.
    char line[256];
    std::size_t length = 0;
    for (const char* part : {"ovrix-sample: SIG", name(signal), before != 0 ? " after SIG" : "", before != 0 ? name(before) : "",
                             why, "; the next start removes what the scan had recorded\n"}) {
        const std::size_t size = std::min(std::strlen(part), sizeof line - length);
        std::memcpy(line + length, part, size);
        length += size;
    }
    sayWithin(takeTheOutputs(descriptor, SignalWatch::kOutputsTakenWithin), line, length, SignalWatch::kLastWordSaidWithin);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

}  // namespace

SignalWatch::SignalWatch() {
    const sigset_t set = endingSignals();
    // Threads made from now on inherit the mask: no thread takes these signals by a handler.
    if (pthread_sigmask(SIG_BLOCK, &set, &before_) != 0) throw std::runtime_error("the signals cannot be blocked");
    int signals = ::signalfd(-1, &set, SFD_CLOEXEC);
    int stopPipe[2] = {-1, -1};
    if (signals < 0 || ::pipe2(stopPipe, O_CLOEXEC) != 0) {
        const int reason = errno;
        State::closeEach({signals});
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
        // With the system's reason, so that no descriptor left reads as running out ("Too many open
        // files"). A plain runtime_error, and nothing made before it with a type to check: the
        // undefined-behaviour sanitizer checks such types through a pipe, which it cannot make here.
        throw std::runtime_error(std::string("the signals cannot be watched: ") + ::strerrordesc_np(reason));
    }
    try {
        state_ = std::make_shared<State>();
        state_->signals = signals;
        state_->stopPipe[0] = stopPipe[0];
        state_->stopPipe[1] = stopPipe[1];
        signals = stopPipe[0] = stopPipe[1] = -1;
        thread_ = platform::startThread([state = state_] { watch(state); });
    } catch (...) {
        State::closeEach({signals, stopPipe[0], stopPipe[1]});
        state_.reset();
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
        throw;
    }
}

SignalWatch::~SignalWatch() {
    // After the outcome the watch goes on to the process's end, and the signals stay blocked: none
    // pending, or coming as the process exits, ends it otherwise than the last resort says.
    if (!state_->handingOver()) {
        thread_.detach();
        return;
    }
    const char stop = 0;
    (void)::write(state_->stopPipe[1], &stop, 1);
    thread_.join();
    state_.reset();
    // A signal that comes from now on does what it did before the watch.
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void SignalWatch::watch(const std::shared_ptr<State>& shared) {
    using Clock = std::chrono::steady_clock;
    State& state = *shared;
    pollfd watched[2] = {{state.signals, POLLIN, 0}, {state.stopPipe[0], POLLIN, 0}};
    std::optional<int> ending;
    unsigned asked = 0;
    Clock::time_point askedAt;  // of the oldest block not yet answered
    Clock::time_point lookAt;   // when to look whether it was
    // Once nothing is handed over: when the process must have ended.
    std::optional<Clock::time_point> endsBy;
    // The process did not end in time: with its settled status, silently, else as the signal ends it.
    const auto lastResort = [&state](int signal) {
        state.endAsSettled();
        endBy(state.sayOn.load(), signal, ", and the program does not answer: it ends at once");
    };
    while (true) {
        int wait = -1;
        if (ending) {
            const Clock::time_point next = endsBy ? *endsBy : lookAt;
            wait = static_cast<int>(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count()));
        }
        const int ready = ::poll(watched, 2, wait);
        if (ready < 0 && errno != EINTR) return;
        if (ready > 0 && watched[1].revents != 0) return;
        if (ready > 0 && watched[0].revents != 0) {
            signalfd_siginfo info{};
            if (::read(state.signals, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
            const int signal = static_cast<int>(info.ssi_signo);
            if (ending) {
                state.endAsSettled();
                endBy(state.sayOn.load(), signal, ": the program ends at once", *ending);
            }
            ending = signal;
            if (!state.deliver(signal)) {
                // Nobody hears of it: the process ends by itself within the bound, or by the last resort.
                endsBy = state.endsBy(Clock::now());
                continue;
            }
            // One that cannot be posted is never answered.
            ++asked;
            state.ask();
            askedAt = Clock::now();
            lookAt = askedAt + kLookEvery;
            continue;
        }
        if (!ending) continue;
        const Clock::time_point now = Clock::now();
        if (endsBy) {
            if (now >= *endsBy) lastResort(*ending);
            continue;
        }
        if (now < lookAt) continue;
        const bool unanswered = state.answered->load() < asked;
        // Once nothing is handed over, the main thread is asked nothing more, and the process must end
        // within the bound, and no later than the last question unanswered would have ended it.
        const auto handingEnded = [&] {
            endsBy = state.endsBy(now);
            if (unanswered) endsBy = std::min(*endsBy, askedAt + kAnswerWithin);
        };
        if (!state.handingOver()) {
            handingEnded();
            continue;
        }
        if (!unanswered) {
            // The main thread turns: it is asked again, so that it is seen if it stops.
            if (!state.ask()) {
                handingEnded();
                continue;
            }
            ++asked;
            askedAt = now;
        } else if (now - askedAt >= kAnswerWithin) {
            lastResort(*ending);
        }
        lookAt = std::min(now + kLookEvery, askedAt + kAnswerWithin);
    }
}

namespace {

// A block the watch posted, answered once it has left the main queue: run there, or dropped with
// what was queued by the main thread itself (a virtual clock made anew starts from an empty queue),
// which turns all the same. One that could not be posted is never answered.
struct Asked {
    explicit Asked(std::shared_ptr<std::atomic<unsigned>> answered) : answered(std::move(answered)) {}
    ~Asked() {
        if (posted.load()) answered->fetch_add(1);
    }
    Asked(const Asked&) = delete;
    Asked& operator=(const Asked&) = delete;
    std::shared_ptr<std::atomic<unsigned>> answered;
    std::atomic<bool> posted{false};
};

}  // namespace

bool SignalWatch::State::ask() {
    std::lock_guard lock(mutex);
    if (!handing) return false;
    // Running out of memory to post it leaves it unanswered.
    [[maybe_unused]] const std::exception_ptr failure = platform::exceptionThrownBy([&] {
        auto asked = std::make_shared<Asked>(answered);
        platform::DispatchQueue::main().async([asked] {});
        asked->posted.store(true);
    });
    return true;
}

bool SignalWatch::State::deliver(int signal) {
    std::lock_guard lock(mutex);
    if (!first) {
        first = signal;
        firstAt = std::chrono::steady_clock::now();
    }
    if (!handing) return false;
    if (!handler) {
        undelivered = signal;
        return true;
    }
    std::exception_ptr failure = platform::exceptionThrownBy(
        [&] { platform::DispatchQueue::main().async([handler = handler, signal] { handler(signal); }); });
    // No memory to hand the signal over: the main thread ends the flow for that instead, and the
    // signal is still the one received().
    if (failure) platform::RunLoop::main().fail(std::move(failure));
    return true;
}

void SignalWatch::onSignal(std::function<void(int)> handler) {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
    if (state_->handler && state_->undelivered) {
        platform::DispatchQueue::main().async([handler = state_->handler, signal = *state_->undelivered] { handler(signal); });
        state_->undelivered.reset();
    }
}

std::optional<int> SignalWatch::received() const {
    std::lock_guard lock(state_->mutex);
    return state_->first;
}

void SignalWatch::lastResortOnly() {
    std::lock_guard lock(state_->mutex);
    state_->stopHanding();
}

void SignalWatch::settle(int status) {
    std::lock_guard lock(state_->mutex);
    state_->stopHanding();
    if (state_->settled >= 0) return;
    state_->settled = status;
    state_->settledAt = std::chrono::steady_clock::now();
}

void SignalWatch::outcomeSaid() {
    {
        std::lock_guard lock(state_->mutex);
        state_->said = true;
    }
    state_->saidChanged.notify_all();
}

void SignalWatch::sayOn(int descriptor) { state_->sayOn.store(descriptor); }

}  // namespace ovrix::sample
