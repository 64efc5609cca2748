#pragma once

#include <signal.h>

namespace platform::av {

// The sound server's client makes a 64 MiB shared-memory file as it starts; under a smaller file-size
// limit (`ulimit -f`) that raises SIGXFSZ, whose default ends the process. While a guard lives, the
// signal is held back on the thread that made it (the kernel sends it to the thread that wrote);
// when it goes, one that came is dropped and the thread's signal mask is as before, so the file
// just fails, as it may: the sound library falls back. Threads started meanwhile keep the signal
// blocked. Nothing process-wide is changed; a thread that had the signal blocked already is left
// as it was.
class FileSizeSignalGuard {
public:
    FileSizeSignalGuard();
    ~FileSizeSignalGuard();
    FileSizeSignalGuard(const FileSizeSignalGuard&) = delete;
    FileSizeSignalGuard& operator=(const FileSizeSignalGuard&) = delete;

private:
    sigset_t before_;
};

}  // namespace platform::av
