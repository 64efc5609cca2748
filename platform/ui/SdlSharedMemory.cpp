#include "platform/ui/SdlSharedMemory.hpp"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

using Shmget = int (*)(key_t, std::size_t, int);

// What libSDL2's calls of shmget reached before the recorder: the definition the process binds to.
Shmget madeBy = nullptr;

// The segments the current call of SDL made on this thread. SDL makes one a frame it shares; more
// than a few in one call is beyond what it does, and the rest would only go unmarked.
constexpr int kKept = 8;
thread_local bool inCall = false;
thread_local int madeInCall[kKept];
thread_local int madeCount = 0;

int recordingShmget(key_t key, std::size_t size, int flags) {
    const int id = madeBy(key, size, flags);
    if (id >= 0 && inCall && madeCount < kKept) madeInCall[madeCount++] = id;
    return id;
}

#if defined(__x86_64__)
constexpr std::uint32_t kJumpSlot = R_X86_64_JUMP_SLOT;
constexpr std::uint32_t kGlobalData = R_X86_64_GLOB_DAT;
#elif defined(__aarch64__)
constexpr std::uint32_t kJumpSlot = R_AARCH64_JUMP_SLOT;
constexpr std::uint32_t kGlobalData = R_AARCH64_GLOB_DAT;
#endif

#if defined(__x86_64__) || defined(__aarch64__)
// The library that holds SDL's code, and where its entry for shmget is.
struct Search {
    const void* sdlCode;
    void** entry = nullptr;
    ElfW(Addr) relroStart = 0;
    ElfW(Addr) relroEnd = 0;
};

int findEntry(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<Search*>(data);
    const ElfW(Addr) base = info->dlpi_addr;
    const auto code = reinterpret_cast<ElfW(Addr)>(search.sdlCode);
    bool holdsSdl = false;
    const ElfW(Dyn)* dynamic = nullptr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD && code >= base + header.p_vaddr && code < base + header.p_vaddr + header.p_memsz) {
            holdsSdl = true;
        }
        if (header.p_type == PT_DYNAMIC) dynamic = reinterpret_cast<const ElfW(Dyn)*>(base + header.p_vaddr);
        if (header.p_type == PT_GNU_RELRO) {
            search.relroStart = base + header.p_vaddr;
            search.relroEnd = search.relroStart + header.p_memsz;
        }
    }
    if (!holdsSdl) {
        search.relroStart = search.relroEnd = 0;
        return 0;
    }
    if (dynamic == nullptr) return 1;
    // The loader may have made these addresses absolute already.
    const auto at = [base](ElfW(Addr) address) { return address < base ? address + base : address; };
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Rela)* tables[2] = {nullptr, nullptr};
    std::size_t sizes[2] = {0, 0};
    bool rela = true;
    for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
            case DT_SYMTAB: symbols = reinterpret_cast<const ElfW(Sym)*>(at(entry->d_un.d_ptr)); break;
            case DT_STRTAB: names = reinterpret_cast<const char*>(at(entry->d_un.d_ptr)); break;
            case DT_JMPREL: tables[0] = reinterpret_cast<const ElfW(Rela)*>(at(entry->d_un.d_ptr)); break;
            case DT_PLTRELSZ: sizes[0] = entry->d_un.d_val; break;
            case DT_PLTREL: rela = entry->d_un.d_val == DT_RELA; break;
            case DT_RELA: tables[1] = reinterpret_cast<const ElfW(Rela)*>(at(entry->d_un.d_ptr)); break;
            case DT_RELASZ: sizes[1] = entry->d_un.d_val; break;
            default: break;
        }
    }
    if (symbols == nullptr || names == nullptr || !rela) return 1;
    for (int t = 0; t < 2 && search.entry == nullptr; ++t) {
        if (tables[t] == nullptr) continue;
        for (std::size_t i = 0; i < sizes[t] / sizeof(ElfW(Rela)); ++i) {
            const ElfW(Rela)& relocation = tables[t][i];
            const auto type = static_cast<std::uint32_t>(ELF64_R_TYPE(relocation.r_info));
            if (type != kJumpSlot && type != kGlobalData) continue;
            if (std::strcmp(names + symbols[ELF64_R_SYM(relocation.r_info)].st_name, "shmget") != 0) continue;
            search.entry = reinterpret_cast<void**>(base + relocation.r_offset);
            break;
        }
    }
    return 1;
}

bool pointSdlsShmgetAtTheRecorder() {
    madeBy = reinterpret_cast<Shmget>(::dlsym(RTLD_DEFAULT, "shmget"));
    if (madeBy == nullptr) return false;
    Search search{reinterpret_cast<const void*>(&SDL_CreateWindow)};
    ::dl_iterate_phdr(findEntry, &search);
    if (search.entry == nullptr) return false;
    const auto address = reinterpret_cast<ElfW(Addr)>(search.entry);
    // An entry the loader made read-only after filling it is made writable for the change only.
    const bool readOnly = address >= search.relroStart && address < search.relroEnd;
    const auto page = static_cast<ElfW(Addr)>(::sysconf(_SC_PAGESIZE));
    void* pageStart = reinterpret_cast<void*>(address & ~(page - 1));
    if (readOnly && ::mprotect(pageStart, page, PROT_READ | PROT_WRITE) != 0) return false;
    __atomic_store_n(search.entry, reinterpret_cast<void*>(&recordingShmget), __ATOMIC_RELEASE);
    if (readOnly) ::mprotect(pageStart, page, PROT_READ);
    return true;
}
#else
bool pointSdlsShmgetAtTheRecorder() { return false; }
#endif

}  // namespace

bool SdlSharedMemory::install() {
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] { installed = pointSdlsShmgetAtTheRecorder(); });
    return installed;
}

void SdlSharedMemory::beginCall() noexcept {
    inCall = true;
    madeCount = 0;
}

void SdlSharedMemory::endCall() noexcept { inCall = false; }

void SdlSharedMemory::markWhatTheCallMade() noexcept {
    const pid_t self = ::getpid();
    for (int i = 0; i < madeCount; ++i) {
        shmid_ds segment{};
        if (::shmctl(madeInCall[i], IPC_STAT, &segment) != 0) continue;
        if (segment.shm_cpid != self || (segment.shm_perm.mode & SHM_DEST) != 0) continue;
        ::shmctl(madeInCall[i], IPC_RMID, nullptr);
    }
    madeCount = 0;
}

}  // namespace platform
