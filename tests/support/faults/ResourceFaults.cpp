// Preloaded into a program under test (LD_PRELOAD) to make it run out of what it asks the system
// for, at one chosen moment:
//   OVRIX_FAIL_THREAD=K           the K-th thread a std::thread starts fails to start (EAGAIN);
//                                 threads the program's libraries start themselves are not counted.
//   OVRIX_FAIL_ALLOCATION=K:BYTES[:THREAD]
//                                 the K-th `operator new` of at least BYTES (made on a thread whose
//                                 name begins with THREAD) throws std::bad_alloc; K = 0 only counts.
//                                 Allocations asked for without exceptions are not counted.
//   OVRIX_FAULT_LOG=FILE          a line per counted event is appended to FILE ("thread K" as the
//                                 K-th std::thread is asked for, "allocation K" likewise), for a test
//                                 to learn how many there are and when they come: /dev/stdout puts
//                                 them among what the program prints.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct Settings {
    long failThread = 0;
    long failAllocation = 0;
    std::size_t allocationBytes = 0;
    char allocationThread[16] = {};
    const char* log = nullptr;

    Settings() {
        if (const char* value = std::getenv("OVRIX_FAIL_THREAD")) failThread = std::atol(value);
        if (const char* value = std::getenv("OVRIX_FAIL_ALLOCATION")) {
            char* end = nullptr;
            failAllocation = std::strtol(value, &end, 10);
            if (*end == ':') allocationBytes = std::strtoul(end + 1, &end, 10);
            if (*end == ':') std::strncpy(allocationThread, end + 1, sizeof allocationThread - 1);
        }
        log = std::getenv("OVRIX_FAULT_LOG");
    }
};

// Read at the first call, which comes after the environment is set: before main(), but also from
// static constructors of libraries loaded before this one's would run.
const Settings& settings() {
    static const Settings instance;
    return instance;
}

void note(const char* what, long number) {
    const char* log = settings().log;
    if (log == nullptr) return;
    static const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%s %ld\n", what, number);
    [[maybe_unused]] const auto written = ::write(fd, line, static_cast<std::size_t>(length));
}

// Whether the code that called the function this is used in lies in the C++ runtime (std::thread).
bool calledFromCppRuntime(void* returnAddress) {
    Dl_info info{};
    return ::dladdr(returnAddress, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "libstdc++") != nullptr;
}

std::atomic<long> threadsAskedFor{0};
std::atomic<long> allocationsCounted{0};

bool allocationFails(std::size_t bytes) {
    const Settings& chosen = settings();
    if (chosen.allocationBytes == 0 || bytes < chosen.allocationBytes) return false;
    if (chosen.allocationThread[0] != '\0') {
        char name[16] = {};
        ::prctl(PR_GET_NAME, name, 0, 0, 0);
        if (std::strncmp(name, chosen.allocationThread, std::strlen(chosen.allocationThread)) != 0) return false;
    }
    const long number = allocationsCounted.fetch_add(1) + 1;
    note("allocation", number);
    return number == chosen.failAllocation;
}

void* allocate(std::size_t bytes, std::size_t alignment) {
    if (allocationFails(bytes)) throw std::bad_alloc();
    if (bytes == 0) bytes = 1;
    void* memory = alignment > alignof(std::max_align_t)
                       ? std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment)
                       : std::malloc(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

}  // namespace

// Exported whatever the build hides: it stands in for the C library's.
extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (calledFromCppRuntime(__builtin_return_address(0))) {
        const long number = threadsAskedFor.fetch_add(1) + 1;
        note("thread", number);
        if (number == settings().failThread) return EAGAIN;
    }
    return next(thread, attributes, start, argument);
}

void* operator new(std::size_t bytes) { return allocate(bytes, 0); }
void* operator new[](std::size_t bytes) { return allocate(bytes, 0); }
void* operator new(std::size_t bytes, std::align_val_t alignment) {
    return allocate(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
    return allocate(bytes, static_cast<std::size_t>(alignment));
}
// Whoever asks without exceptions copes with a null answer (the standard library's scratch
// buffers): not counted, never failed.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes == 0 ? 1 : bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes == 0 ? 1 : bytes); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
