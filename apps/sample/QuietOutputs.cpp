/*
 * Points descriptors 1 and 2 at /dev/null and keeps copies of the originals to restore.
 */
#include "apps/sample/QuietOutputs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/foundation/FileError.hpp"

namespace ovrix::sample {

QuietOutputs::QuietOutputs() {
    // Text buffered so far still belongs to the real outputs.
    std::fflush(stdout);
    std::fflush(stderr);
    const int silent = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Copies are numbered from 3 up, clear of the standard descriptors.
    for (int output = 0; output < 2 && silent >= 0; ++output) kept_[output] = ::fcntl(output + 1, F_DUPFD_CLOEXEC, 3);
    if (silent < 0 || kept_[0] < 0 || kept_[1] < 0) {
        // Saved first, as close() may change errno.
        const int reason = errno;
        for (const int descriptor : {silent, kept_[0], kept_[1]}) {
            if (descriptor >= 0) ::close(descriptor);
        }
        throw platform::PosixError(reason, "/dev/null");
    }
    ::dup2(silent, 1);
    ::dup2(silent, 2);
    ::close(silent);
    quiet_ = true;
}

QuietOutputs::~QuietOutputs() {
    speakUp();
    for (const int descriptor : kept_) ::close(descriptor);
}

void QuietOutputs::speakUp() {
    // Makes a second call, such as the destructor's, do nothing.
    if (!quiet_) return;
    quiet_ = false;
    // What is buffered was said while quiet.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(kept_[0], 1);
    ::dup2(kept_[1], 2);
}

}  // namespace ovrix::sample
