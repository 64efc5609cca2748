// Preloaded into a program under test (LD_PRELOAD) to make something happen at one chosen moment,
// so that a test lands in a window of time the program passes through in microseconds:
//   OVRIX_AFTER_LINE=TEXT         the moment: right after the first line holding TEXT has been written
//                                 to standard output (through stdio, as std::cout writes);
//   OVRIX_REFUSE_SURFACE_AFTER_LINE=REASON
//                                 from then on SDL gives no window a surface (SDL_GetWindowSurface
//                                 answers NULL), saying REASON as its error, as when the surface
//                                 cannot be made again;
//   OVRIX_SIGNAL_AFTER_LINE=NAME  then the signal NAME (SIGTERM, SIGINT, SIGHUP) is sent to the
//                                 process, and the thread that wrote the line holds until the signal
//                                 has been taken (it is pending no more) and half a second longer, for
//                                 whoever took it to act;
//   OVRIX_HOLD_AFTER_LINE=1       then the thread that wrote the line holds for good (after the
//                                 signal, when both are set): a teardown that never ends;
//   OVRIX_SIGNAL_AT_EXIT=NAME     the signal NAME is sent as the process exits, after its own
//                                 destructors (this library's runs last), and taken as it may be;
//   OVRIX_HOLD_RENAME_FROM=SUFFIX a rename() of a path that ends with SUFFIX holds for good: a file
//                                 whose making never ends (".partial": an archive being packed);
//   OVRIX_HOLD_AFTER_WRITE_OF=TEXT a thread that has written data beginning with TEXT through write()
//                                 (around stdio, as the last resort says its line) holds until another
//                                 thread has written to standard output or error through stdio, or two
//                                 seconds: a process that takes its time to end after that write.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

template <class Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int signalNamed(const char* name) {
    if (name == nullptr) return 0;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const char* abbreviation = ::sigabbrev_np(signal);
        if (std::strncmp(name, "SIG", 3) == 0 && std::strcmp(name + 3, abbreviation) == 0) return signal;
    }
    return 0;
}

[[noreturn]] void holdForGood() {
    while (true) ::sleep(1000);
}

// Set at the moment when SDL is to give no surface from then on.
std::atomic<bool> surfaceRefused{false};

void theMoment() {
    if (std::getenv("OVRIX_REFUSE_SURFACE_AFTER_LINE") != nullptr) surfaceRefused = true;
    if (const int signal = signalNamed(std::getenv("OVRIX_SIGNAL_AFTER_LINE"))) {
        ::kill(::getpid(), signal);
        // Blocked in every thread of the program, it stays pending until its watch reads it.
        for (int waited = 0; waited < 10000; ++waited) {
            sigset_t pending;
            ::sigpending(&pending);
            if (sigismember(&pending, signal) == 0) break;
            ::usleep(1000);
        }
        ::usleep(500000);
    }
    if (std::getenv("OVRIX_HOLD_AFTER_LINE") != nullptr) holdForGood();
}

// Writes to standard output or error through stdio, done.
std::atomic<unsigned> outputsWritten{0};

void counted(FILE* stream) {
    if (stream == stdout || stream == stderr) ++outputsWritten;
}

// What has been written to standard output since its last newline, until the moment has come.
std::mutex lineMutex;
std::string line;
bool passed = false;

// After `length` bytes at `text` were written to `stream`.
void written(FILE* stream, const char* text, std::size_t length) {
    const char* chosen = std::getenv("OVRIX_AFTER_LINE");
    if (stream != stdout || chosen == nullptr || length == 0) return;
    bool now = false;
    {
        std::lock_guard lock(lineMutex);
        if (passed) return;
        for (std::size_t i = 0; i < length && !now; ++i) {
            if (text[i] != '\n') {
                line += text[i];
                continue;
            }
            now = line.find(chosen) != std::string::npos;
            line.clear();
        }
        passed = now;
    }
    if (now) theMoment();
}

struct AtExit {
    ~AtExit() {
        if (const int signal = signalNamed(std::getenv("OVRIX_SIGNAL_AT_EXIT"))) {
            ::kill(::getpid(), signal);
            ::usleep(100000);
        }
    }
} atExit;

}  // namespace

// Seen by the program and its libraries in place of libc's (every symbol is hidden unless said).
#define INTERPOSED extern "C" __attribute__((visibility("default")))

INTERPOSED std::size_t fwrite(const void* data, std::size_t size, std::size_t count, FILE* stream) {
    static const auto write = real<std::size_t (*)(const void*, std::size_t, std::size_t, FILE*)>("fwrite");
    const std::size_t done = write(data, size, count, stream);
    counted(stream);
    written(stream, static_cast<const char*>(data), done * size);
    return done;
}

INTERPOSED int fputs(const char* text, FILE* stream) {
    static const auto put = real<int (*)(const char*, FILE*)>("fputs");
    const int done = put(text, stream);
    counted(stream);
    if (done >= 0) written(stream, text, std::strlen(text));
    return done;
}

namespace {

// One character put to `stream` by libc's `put`.
int putOne(int (*put)(int, FILE*), int c, FILE* stream) {
    const int done = put(c, stream);
    counted(stream);
    const char character = static_cast<char>(c);
    if (done != EOF) written(stream, &character, 1);
    return done;
}

}  // namespace

INTERPOSED int fputc(int c, FILE* stream) {
    static const auto put = real<int (*)(int, FILE*)>("fputc");
    return putOne(put, c, stream);
}

INTERPOSED int putc(int c, FILE* stream) {
    static const auto put = real<int (*)(int, FILE*)>("putc");
    return putOne(put, c, stream);
}

INTERPOSED ssize_t write(int descriptor, const void* data, std::size_t size) {
    static const auto put = real<ssize_t (*)(int, const void*, std::size_t)>("write");
    const ssize_t done = put(descriptor, data, size);
    const char* chosen = std::getenv("OVRIX_HOLD_AFTER_WRITE_OF");
    if (chosen == nullptr || done <= 0 || size < std::strlen(chosen) || std::memcmp(data, chosen, std::strlen(chosen)) != 0) return done;
    const unsigned before = outputsWritten.load();
    for (int waited = 0; waited < 2000 && outputsWritten.load() == before; ++waited) ::usleep(1000);
    return done;
}

INTERPOSED int rename(const char* from, const char* to) {
    static const auto move = real<int (*)(const char*, const char*)>("rename");
    if (const char* suffix = std::getenv("OVRIX_HOLD_RENAME_FROM"); suffix != nullptr && from != nullptr) {
        const std::size_t length = std::strlen(from);
        const std::size_t ending = std::strlen(suffix);
        if (length >= ending && std::strcmp(from + length - ending, suffix) == 0) holdForGood();
    }
    return move(from, to);
}

struct SDL_Window;
struct SDL_Surface;

INTERPOSED SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
    static const auto get = real<SDL_Surface* (*)(SDL_Window*)>("SDL_GetWindowSurface");
    if (surfaceRefused) {
        static const auto setError = real<int (*)(const char*, ...)>("SDL_SetError");
        setError("%s", std::getenv("OVRIX_REFUSE_SURFACE_AFTER_LINE"));
        return nullptr;
    }
    return get(window);
}
