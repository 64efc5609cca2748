/*
 * Blocks SIGXFSZ on the constructing thread, then discards a pending one and restores the old mask
 * on destruction.
 */
#include "platform/av/FileSizeSignalGuard.hpp"

#include <pthread.h>
#include <time.h>

namespace platform::av {

namespace {

sigset_t fileSizeSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXFSZ);
    return set;
}

}  // namespace

FileSizeSignalGuard::FileSizeSignalGuard() {
    const sigset_t set = fileSizeSignal();
    pthread_sigmask(SIG_BLOCK, &set, &before_);
}

FileSizeSignalGuard::~FileSizeSignalGuard() {
    if (sigismember(&before_, SIGXFSZ) != 0) return;
    const sigset_t set = fileSizeSignal();
    const timespec now{};
    // The zero timeout takes a pending signal without waiting; unblocking first would deliver it.
    while (sigtimedwait(&set, nullptr, &now) == SIGXFSZ) {
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace platform::av
