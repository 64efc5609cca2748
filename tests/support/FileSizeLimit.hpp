#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace ovrix::testing {

// While this lives, the process writes no file beyond `bytes`: a write past it fails (SIGXFSZ is
// ignored), as on a full disk. The limit and what SIGXFSZ did before are put back afterwards, so a
// later test that outgrows a limit of its own is still stopped by the signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &signalBefore_);
        ::getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limited = before_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        ::sigaction(SIGXFSZ, &signalBefore_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    struct sigaction signalBefore_ {};
};

}  // namespace ovrix::testing
