#include "apps/sample/SignalWatch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/ExceptionThrownBy.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/ThreadStart.hpp"

namespace ovrix::sample {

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

// Ends the process as `signal` ends one that does not take it, saying why first on standard error
// ("ovrix-sample: SIGTERM" + `why`), written as it is: nothing here may allocate. Called on the watch's
// thread.
[[noreturn]] void endBy(int signal, const char* why, int before = 0) {
    const auto name = [](int number) {
        const char* abbreviation = ::sigabbrev_np(number);
        return abbreviation != nullptr ? abbreviation : "?";
    };
    for (const char* part : {"ovrix-sample: SIG", name(signal), before != 0 ? " after SIG" : "", before != 0 ? name(before) : "",
                             why, "; the next start removes what the scan had recorded\n"}) {
        [[maybe_unused]] const auto written = ::write(2, part, std::strlen(part));
    }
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
    try {
        signals_ = ::signalfd(-1, &set, SFD_CLOEXEC);
        // With the system's reason, so that no descriptor left reads as running out ("Too many open
        // files"). A plain runtime_error: the undefined-behaviour sanitizer checks the type of an
        // object our code constructs through a pipe, which it cannot make here.
        if (signals_ < 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
            throw std::runtime_error(std::string("the signals cannot be watched: ") + ::strerrordesc_np(errno));
        }
        // Made once the descriptors are had, for the same sanitizer's sake.
        answered_ = std::make_shared<std::atomic<unsigned>>(0);
        thread_ = platform::startThread([this] { watch(); });
    } catch (...) {
        closeDescriptors();
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
        throw;
    }
}

SignalWatch::~SignalWatch() {
    const char stop = 0;
    (void)::write(stopPipe_[1], &stop, 1);
    thread_.join();
    closeDescriptors();
    // A signal that comes from now on does what it did before the watch.
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void SignalWatch::closeDescriptors() {
    for (int* descriptor : {&signals_, &stopPipe_[0], &stopPipe_[1]}) {
        if (*descriptor >= 0) ::close(*descriptor);
        *descriptor = -1;
    }
}

void SignalWatch::watch() {
    using Clock = std::chrono::steady_clock;
    pollfd watched[2] = {{signals_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    std::optional<int> ending;
    unsigned asked = 0;
    Clock::time_point askedAt;   // of the oldest block not yet answered
    Clock::time_point lookAt;    // when to look whether it was
    while (true) {
        int wait = -1;
        if (ending) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(lookAt - Clock::now()).count();
            wait = static_cast<int>(std::max<long long>(0, left));
        }
        const int ready = ::poll(watched, 2, wait);
        if (ready < 0 && errno != EINTR) return;
        if (ready > 0 && watched[1].revents != 0) return;
        if (ready > 0 && watched[0].revents != 0) {
            signalfd_siginfo info{};
            if (::read(signals_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
            const int signal = static_cast<int>(info.ssi_signo);
            // The outcome said is the last word, and its status the process's.
            if (const int status = reportedStatus_.load(); ending && status >= 0) ::_exit(status);
            if (ending) endBy(signal, ": the program ends at once", *ending);
            ending = signal;
            deliver(signal);
            // One that cannot be posted is never answered.
            ++asked;
            ask();
            askedAt = Clock::now();
            lookAt = askedAt + kLookEvery;
            continue;
        }
        if (!ending || Clock::now() < lookAt) continue;
        if (answered_->load() >= asked) {
            // The main thread turns: it is asked again, so that it is seen if it stops.
            ++asked;
            ask();
            askedAt = Clock::now();
        } else if (Clock::now() - askedAt >= kAnswerWithin) {
            if (const int status = reportedStatus_.load(); status >= 0) ::_exit(status);
            endBy(*ending, ", and the program does not answer: it ends at once");
        }
        lookAt = std::min(Clock::now() + kLookEvery, askedAt + kAnswerWithin);
    }
}

void SignalWatch::ask() {
    // Running out of memory to post it leaves it unanswered.
    [[maybe_unused]] const std::exception_ptr failure = platform::exceptionThrownBy(
        [&] { platform::DispatchQueue::main().async([answered = answered_] { answered->fetch_add(1); }); });
}

void SignalWatch::deliver(int signal) {
    std::lock_guard lock(mutex_);
    if (!first_) first_ = signal;
    if (!handler_) {
        undelivered_ = signal;
        return;
    }
    std::exception_ptr failure = platform::exceptionThrownBy(
        [&] { platform::DispatchQueue::main().async([handler = handler_, signal] { handler(signal); }); });
    // No memory to hand the signal over: the main thread ends the flow for that instead, and the
    // signal is still the one received().
    if (failure) platform::RunLoop::main().fail(std::move(failure));
}

void SignalWatch::onSignal(std::function<void(int)> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
    if (handler_ && undelivered_) {
        platform::DispatchQueue::main().async([handler = handler_, signal = *undelivered_] { handler(signal); });
        undelivered_.reset();
    }
}

std::optional<int> SignalWatch::received() const {
    std::lock_guard lock(mutex_);
    return first_;
}

}  // namespace ovrix::sample
