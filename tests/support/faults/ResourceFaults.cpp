// Preloaded into a program under test (LD_PRELOAD) to make it run out of what it asks the system
// for, at one chosen moment:
//   OVRIX_FAIL_THREAD=K           the K-th thread a std::thread starts fails to start (EAGAIN);
//                                 threads the program's libraries start themselves are not counted.
//   OVRIX_FAIL_ALLOCATION=K[+][:BYTES[:THREAD]]
//                                 the K-th `operator new` of at least BYTES (every size when BYTES is
//                                 0 or not given; made on a thread whose name begins with THREAD)
//                                 throws std::bad_alloc; K = 0 only counts. With "K+" the K-th and
//                                 every one counted after it fail: memory gone for good, as a
//                                 process limit (`ulimit -v`) reached at that moment leaves it.
//                                 Allocations asked for without exceptions are not counted.
//   OVRIX_FAIL_MALLOC=K[+][:BYTES[:THREAD]]
//                                 the same for malloc, calloc and realloc, as a C library meets
//                                 running out: the K-th (and with "K+" every later one) answers
//                                 NULL with errno ENOMEM. The memory `operator new` takes is not
//                                 counted here.
//   OVRIX_FAIL_WITHIN=FUNCTION    only what is asked for while FUNCTION is on the calling thread's
//                                 stack counts, for both settings above: a qualified name as the
//                                 demangler writes it, up to its parameters
//                                 (platform::FileManager::removeItem, every overload), or a mangled
//                                 name. It is looked up in the symbol tables of the program and the
//                                 libraries loaded with it, so a hidden function will do, and again
//                                 while it is not found once more are loaded (a library the program
//                                 links loads after this one's first allocations); a name never
//                                 found ends the program at its exit (status 99). Every allocation the settings
//                                 above would count then costs a look over the thread's stack.
//   OVRIX_FAULT_LOG=FILE          a line per counted event is appended to FILE ("thread K" as the
//                                 K-th std::thread is asked for, "allocation K", "malloc K"
//                                 likewise), for a test to learn how many there are and when they
//                                 come: /dev/stdout puts them among what the program prints.
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

extern char** environ;

// glibc's own allocator, under the names that no program replaces: calling them never comes back here.
extern "C" {
void* __libc_malloc(std::size_t bytes);
void* __libc_calloc(std::size_t count, std::size_t bytes);
void* __libc_realloc(void* memory, std::size_t bytes);
void __libc_free(void* memory);
}

namespace {

// Which of a kind of request count, and the one that fails.
struct Rule {
    long fail = 0;
    bool forGood = false;  // every one from the fail-th on fails
    std::size_t bytes = 0;  // 0: none counts (the setting is absent)
    char thread[16] = {};

    // "K[+][:BYTES[:THREAD]]".
    void read(const char* value) {
        char* end = nullptr;
        fail = std::strtol(value, &end, 10);
        if (*end == '+') {
            forGood = fail > 0;
            ++end;
        }
        if (*end == ':') bytes = std::strtoul(end + 1, &end, 10);
        if (*end == ':') std::strncpy(thread, end + 1, sizeof thread - 1);
        if (bytes == 0) bytes = 1;
    }

    // Whether the request counted as `number` (0: not counted) fails.
    bool fails(long number) const { return number != 0 && (forGood ? number >= fail : number == fail); }
};

struct Settings {
    long failThread = 0;
    Rule allocations;
    Rule mallocs;
    char within[512] = {};
    const char* log = nullptr;
};

Settings readSettings() {
    Settings read;
    if (const char* value = std::getenv("OVRIX_FAIL_THREAD")) read.failThread = std::atol(value);
    if (const char* value = std::getenv("OVRIX_FAIL_ALLOCATION")) read.allocations.read(value);
    if (const char* value = std::getenv("OVRIX_FAIL_MALLOC")) read.mallocs.read(value);
    if (const char* value = std::getenv("OVRIX_FAIL_WITHIN")) std::strncpy(read.within, value, sizeof read.within - 1);
    read.log = std::getenv("OVRIX_FAULT_LOG");
    return read;
}

constinit const Settings noSettings{};

// Read at the first call that comes once the environment is there: malloc is called before it is,
// and before the static constructors of libraries loaded ahead of this one.
const Settings& settings() {
    if (environ == nullptr) return noSettings;
    static const Settings instance = readSettings();
    return instance;
}

// Set while this library does its own work on a thread: what that allocates is not the program's.
__attribute__((tls_model("initial-exec"))) thread_local bool busy = false;

struct Busy {
    const bool before = busy;
    Busy() { busy = true; }
    ~Busy() { busy = before; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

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

// --- OVRIX_FAIL_WITHIN: where the function lies, and whether it is on the stack ---

struct Range {
    std::uintptr_t begin;
    std::uintptr_t end;
};
constexpr int kMostRanges = 32;
Range ranges[kMostRanges];
// The ranges found, published once written; only looked for again while none is.
std::atomic<int> rangeCount{0};
int rangesWritten = 0;  // under `searching`
pthread_mutex_t searching = PTHREAD_MUTEX_INITIALIZER;
// How many objects the loader had added at the last look (dlpi_adds), under `searching`.
unsigned long long addedAtLastLook = ~0ull;

// Whether `demangled` is the function `name` itself, not something defined inside it (a lambda):
// the name, an ABI tag or none, its parameters, then nothing qualified further.
bool isFunctionNamed(const char* demangled, const char* name) {
    const std::size_t length = std::strlen(name);
    if (std::strncmp(demangled, name, length) != 0) return false;
    const char* rest = demangled + length;
    while (*rest == '[') {
        rest = std::strchr(rest, ']');
        if (rest == nullptr) return false;
        ++rest;
    }
    if (*rest != '(') return false;
    int depth = 0;
    for (; *rest != '\0'; ++rest) {
        if (*rest == '(') ++depth;
        if (*rest == ')' && --depth == 0) break;
    }
    return *rest == ')' && std::strstr(rest, "::") == nullptr;
}

// Mangled names are compared as they are (a compiler's clone, "NAME.cold", is the same function);
// others through the demangler, whose buffer is kept between calls.
bool symbolIsWanted(const char* symbol, const char* wanted) {
    const std::size_t length = std::strlen(wanted);
    if (std::strncmp(symbol, wanted, length) == 0 && (symbol[length] == '\0' || symbol[length] == '.')) return true;
    if (std::strncmp(wanted, "_Z", 2) == 0 || std::strncmp(symbol, "_Z", 2) != 0) return false;
    static char* buffer = nullptr;
    static std::size_t size = 0;
    int status = 0;
    char* demangled = abi::__cxa_demangle(symbol, buffer, &size, &status);
    if (demangled == nullptr) return false;
    buffer = demangled;
    return isFunctionNamed(demangled, wanted);
}

// Adds the ranges of the wanted function found in one loaded object's file (its full symbol table
// when it has one, else the dynamic one); stops the walk once found.
int findInObject(dl_phdr_info* object, std::size_t, void*) {
    const char* file = object->dlpi_name != nullptr && object->dlpi_name[0] != '\0' ? object->dlpi_name : "/proc/self/exe";
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info {};
    void* mapped = ::fstat(fd, &info) == 0 && static_cast<std::size_t>(info.st_size) >= sizeof(Elf64_Ehdr)
                       ? ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
                       : MAP_FAILED;
    ::close(fd);
    if (mapped == MAP_FAILED) return 0;
    const auto* bytes = static_cast<const unsigned char*>(mapped);
    const auto size = static_cast<std::size_t>(info.st_size);
    const auto* header = static_cast<const Elf64_Ehdr*>(mapped);
    const bool usable = std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_ident[EI_CLASS] == ELFCLASS64 &&
                        header->e_shoff + std::size_t{header->e_shnum} * sizeof(Elf64_Shdr) <= size;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes + header->e_shoff);
    const Elf64_Shdr* table = nullptr;
    for (int i = 0; usable && i < header->e_shnum; ++i) {
        if (sections[i].sh_type == SHT_SYMTAB) table = &sections[i];
        if (sections[i].sh_type == SHT_DYNSYM && table == nullptr) table = &sections[i];
    }
    if (table != nullptr && table->sh_link < header->e_shnum && table->sh_offset + table->sh_size <= size) {
        const Elf64_Shdr& names = sections[table->sh_link];
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(bytes + table->sh_offset);
        const std::size_t count = table->sh_size / sizeof(Elf64_Sym);
        for (std::size_t i = 0; i < count && names.sh_offset + names.sh_size <= size; ++i) {
            const Elf64_Sym& symbol = symbols[i];
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_size == 0 || symbol.st_shndx == SHN_UNDEF ||
                symbol.st_name >= names.sh_size || rangesWritten == kMostRanges) {
                continue;
            }
            const char* name = reinterpret_cast<const char*>(bytes + names.sh_offset + symbol.st_name);
            if (symbolIsWanted(name, settings().within)) {
                const std::uintptr_t begin = object->dlpi_addr + symbol.st_value;
                ranges[rangesWritten++] = {begin, begin + symbol.st_size};
            }
        }
    }
    ::munmap(mapped, size);
    return rangesWritten > 0 ? 1 : 0;
}

int objectsAdded(dl_phdr_info* object, std::size_t, void* added) {
    *static_cast<unsigned long long*>(added) = object->dlpi_adds;
    return 1;
}

// Looks for the wanted function when it has not been found and objects were loaded since the last look.
void findRanges() {
    if (rangeCount.load(std::memory_order_acquire) > 0) return;
    unsigned long long added = 0;
    ::dl_iterate_phdr(objectsAdded, &added);
    ::pthread_mutex_lock(&searching);
    bool found = false;
    if (rangesWritten == 0 && added != addedAtLastLook) {
        addedAtLastLook = added;
        const Busy ours;
        ::dl_iterate_phdr(findInObject, nullptr);
        found = rangesWritten > 0;
        rangeCount.store(rangesWritten, std::memory_order_release);
    }
    ::pthread_mutex_unlock(&searching);
    if (found) {
        // The first walk up the stack loads the unwinder, which allocates: not in a counted one. Out
        // of the lock, for the loader may be busy on another thread that allocates.
        const Busy ours;
        void* frames[2];
        ::backtrace(frames, 2);
    }
}

// Where this thread's stack ends (its highest address), learnt once a thread.
__attribute__((tls_model("initial-exec"))) thread_local std::uintptr_t stackEnd = 0;

std::uintptr_t endOfThisStack() {
    if (stackEnd == 0) {
        pthread_attr_t attributes;
        if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
            void* base = nullptr;
            std::size_t size = 0;
            if (::pthread_attr_getstack(&attributes, &base, &size) == 0) {
                stackEnd = reinterpret_cast<std::uintptr_t>(base) + size;
            }
            ::pthread_attr_destroy(&attributes);
        }
    }
    return stackEnd;
}

// Whether one of `count` words lies in one of the ranges: without an early way out, so that the
// compiler can compare several words at once.
bool anyInRanges(const std::uintptr_t* words, std::size_t count) {
    bool found = false;
    const int known = rangeCount.load(std::memory_order_acquire);
    for (int r = 0; r < known; ++r) {
        const std::uintptr_t after = ranges[r].begin + 1;
        const std::uintptr_t size = ranges[r].end - ranges[r].begin;
        for (std::size_t i = 0; i < count; ++i) found |= words[i] - after < size;
    }
    return found;
}

// Whether a word on the live part of the stack could be a return address into the function: a
// quick look that lets most allocations by, for a walk up the stack costs far more.
__attribute__((noinline)) bool mayBeWithinWantedFunction() {
    auto* word = static_cast<const std::uintptr_t*>(__builtin_frame_address(0));
    const auto here = reinterpret_cast<std::uintptr_t>(word);
    const std::uintptr_t end = endOfThisStack();
    // Not on the thread's own stack (a signal's), or no stack known: only the walk can tell.
    if (end == 0 || here >= end || end - here > (std::uintptr_t{64} << 20)) return true;
    constexpr std::size_t kBlock = 64;
    for (;;) {
        const std::size_t left = (end - reinterpret_cast<std::uintptr_t>(word)) / sizeof *word;
        if (left == 0) return false;
        const std::size_t count = left < kBlock ? left : kBlock;
        if (anyInRanges(word, count)) return true;
        word += count;
    }
}

// Whether the wanted function is on this thread's stack: one of the return addresses lies in it (a
// call that never returns may be its last instruction).
bool withinWantedFunction() {
    findRanges();
    const int known = rangeCount.load(std::memory_order_acquire);
    if (known == 0 || !mayBeWithinWantedFunction()) return false;
    void* frames[64];
    const int depth = ::backtrace(frames, 64);
    for (int i = 0; i < depth; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        for (int r = 0; r < known; ++r) {
            if (address > ranges[r].begin && address <= ranges[r].end) return true;
        }
    }
    return false;
}

// --- Counting ---

std::atomic<long> threadsAskedFor{0};
std::atomic<long> allocationsCounted{0};
std::atomic<long> mallocsCounted{0};

// Whether the calling thread, and where it stands, are what `rule` counts.
bool inCountedPlace(const Rule& rule) {
    if (rule.thread[0] != '\0') {
        char name[16] = {};
        ::prctl(PR_GET_NAME, name, 0, 0, 0);
        if (std::strncmp(name, rule.thread, std::strlen(rule.thread)) != 0) return false;
    }
    return settings().within[0] == '\0' || withinWantedFunction();
}

// The number a request of `bytes` gets under `rule`, logged as `what`; 0 when it does not count.
long countedNumber(const Rule& rule, std::size_t bytes, std::atomic<long>& counter, const char* what) {
    if (rule.bytes == 0 || bytes < rule.bytes || busy) return 0;
    const Busy ours;
    // A request that succeeds leaves errno as it was.
    const int savedErrno = errno;
    long number = 0;
    if (inCountedPlace(rule)) {
        number = counter.fetch_add(1) + 1;
        note(what, number);
    }
    errno = savedErrno;
    return number;
}

bool allocationFails(std::size_t bytes) {
    const Rule& rule = settings().allocations;
    const long number = countedNumber(rule, bytes, allocationsCounted, "allocation");
    return rule.fails(number);
}

bool mallocFails(std::size_t bytes) {
    const Rule& rule = settings().mallocs;
    const long number = countedNumber(rule, bytes, mallocsCounted, "malloc");
    if (!rule.fails(number)) return false;
    errno = ENOMEM;
    return true;
}

void* allocate(std::size_t bytes, std::size_t alignment) {
    if (allocationFails(bytes)) throw std::bad_alloc();
    if (bytes == 0) bytes = 1;
    void* memory = alignment > alignof(std::max_align_t)
                       ? std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment)
                       : __libc_malloc(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

__attribute__((constructor)) void findWantedFunctionEarly() {
    if (settings().within[0] != '\0') findRanges();
}

// A name that no object of the program ever had is a mistake of the test's: said, and the program
// ends so.
__attribute__((destructor)) void sayAWantedFunctionNeverFound() {
    if (settings().within[0] == '\0') return;
    findRanges();
    if (rangeCount.load() > 0) return;
    std::fprintf(stderr, "resource faults: no function %s in the program\n", settings().within);
    ::_exit(99);
}

}  // namespace

// Exported whatever the build hides: they stand in for the C library's.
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

extern "C" __attribute__((visibility("default"))) void* malloc(std::size_t bytes) {
    return mallocFails(bytes) ? nullptr : __libc_malloc(bytes);
}

extern "C" __attribute__((visibility("default"))) void* calloc(std::size_t count, std::size_t bytes) {
    std::size_t total = 0;
    if (__builtin_mul_overflow(count, bytes, &total)) total = SIZE_MAX;
    return mallocFails(total) ? nullptr : __libc_calloc(count, bytes);
}

// A realloc that fails leaves the block as it was; one to no bytes frees it, and is not counted.
extern "C" __attribute__((visibility("default"))) void* realloc(void* memory, std::size_t bytes) {
    if (bytes != 0 && mallocFails(bytes)) return nullptr;
    return __libc_realloc(memory, bytes);
}

extern "C" __attribute__((visibility("default"))) void free(void* memory) { __libc_free(memory); }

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
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return __libc_malloc(bytes == 0 ? 1 : bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return __libc_malloc(bytes == 0 ? 1 : bytes); }
void operator delete(void* memory) noexcept { __libc_free(memory); }
void operator delete[](void* memory) noexcept { __libc_free(memory); }
void operator delete(void* memory, std::size_t) noexcept { __libc_free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { __libc_free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { __libc_free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { __libc_free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { __libc_free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { __libc_free(memory); }
