#include "apps/sample/SignalWatch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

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

}  // namespace

SignalWatch::SignalWatch() {
    const sigset_t set = endingSignals();
    sigset_t before;
    // Threads made from now on inherit the mask: no thread takes these signals by a handler.
    if (pthread_sigmask(SIG_BLOCK, &set, &before) != 0) throw std::runtime_error("the signals cannot be blocked");
    try {
        signals_ = ::signalfd(-1, &set, SFD_CLOEXEC);
        // With the system's reason, so that no descriptor left reads as running out ("Too many open
        // files"). A plain runtime_error: the undefined-behaviour sanitizer checks the type of an
        // object our code constructs through a pipe, which it cannot make here.
        if (signals_ < 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
            throw std::runtime_error(std::string("the signals cannot be watched: ") + ::strerrordesc_np(errno));
        }
        thread_ = platform::startThread([this] { watch(); });
    } catch (...) {
        closeDescriptors();
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        throw;
    }
}

SignalWatch::~SignalWatch() {
    const char stop = 0;
    (void)::write(stopPipe_[1], &stop, 1);
    thread_.join();
    closeDescriptors();
}

void SignalWatch::closeDescriptors() {
    for (int* descriptor : {&signals_, &stopPipe_[0], &stopPipe_[1]}) {
        if (*descriptor >= 0) ::close(*descriptor);
        *descriptor = -1;
    }
}

void SignalWatch::watch() {
    pollfd watched[2] = {{signals_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    while (true) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[1].revents != 0) return;
        signalfd_siginfo info{};
        if (::read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            deliver(static_cast<int>(info.ssi_signo));
        }
    }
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
