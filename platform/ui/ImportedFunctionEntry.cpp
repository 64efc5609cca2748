/*
 * Finds the slot through which a loaded ELF object reaches an imported function, and redirects it.
 * The search goes from the program headers to the dynamic section, and from there through the
 * relocation tables to a matching symbol name. Redirecting reads the current protection of the
 * slot's page, makes the page writable if it is not, and stores the new target. On processors
 * other than x86-64 and AArch64 no slot is found, and pointing it anywhere returns false. The old
 * target is not kept here: a caller that wants it back reads it through address() first.
 */
#include "platform/ui/ImportedFunctionEntry.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

#if defined(__x86_64__)
// Calls through the procedure linkage table use a jump slot; code that loads the function's
// address from the GOT uses a global data entry. Either may carry the import.
constexpr std::uint32_t kJumpSlot = R_X86_64_JUMP_SLOT;
constexpr std::uint32_t kGlobalData = R_X86_64_GLOB_DAT;
#elif defined(__aarch64__)
constexpr std::uint32_t kJumpSlot = R_AARCH64_JUMP_SLOT;
constexpr std::uint32_t kGlobalData = R_AARCH64_GLOB_DAT;
#endif

#if defined(__x86_64__) || defined(__aarch64__)
// Returns the first match, looking through the jump slots before the general relocations. Names
// are compared without symbol versions.
void** entryIn(const LoadedObject& object, const char* function) {
    const ElfW(Addr) base = object.base;
    const ElfW(Dyn)* dynamic = nullptr;
    for (int i = 0; i < object.headerCount; ++i) {
        if (object.headers[i].p_type == PT_DYNAMIC) dynamic = reinterpret_cast<const ElfW(Dyn)*>(base + object.headers[i].p_vaddr);
    }
    if (dynamic == nullptr) return nullptr;
    // The loader may have made these addresses absolute already.
    const auto at = [base](ElfW(Addr) address) { return address < base ? address + base : address; };
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Rela)* tables[2] = {nullptr, nullptr};
    std::size_t sizes[2] = {0, 0};
    bool rela = true;
    // The tags may come in any order, so everything is collected before any of it is used.
    for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
            case DT_SYMTAB: symbols = reinterpret_cast<const ElfW(Sym)*>(at(entry->d_un.d_ptr)); break;
            case DT_STRTAB: names = reinterpret_cast<const char*>(at(entry->d_un.d_ptr)); break;
            case DT_JMPREL: tables[0] = reinterpret_cast<const ElfW(Rela)*>(at(entry->d_un.d_ptr)); break;
            case DT_PLTRELSZ: sizes[0] = entry->d_un.d_val; break;
            // This tag gives the format of the jump slot table. Entries without an addend are
            // smaller, so stepping through them as Rela would read wrong offsets.
            case DT_PLTREL: rela = entry->d_un.d_val == DT_RELA; break;
            case DT_RELA: tables[1] = reinterpret_cast<const ElfW(Rela)*>(at(entry->d_un.d_ptr)); break;
            case DT_RELASZ: sizes[1] = entry->d_un.d_val; break;
            default: break;
        }
    }
    if (symbols == nullptr || names == nullptr || !rela) return nullptr;
    for (int t = 0; t < 2; ++t) {
        if (tables[t] == nullptr) continue;
        // The table sizes are in bytes: with 24-byte entries, 240 bytes hold 10 relocations.
        for (std::size_t i = 0; i < sizes[t] / sizeof(ElfW(Rela)); ++i) {
            const ElfW(Rela)& relocation = tables[t][i];
            const auto type = static_cast<std::uint32_t>(ELF64_R_TYPE(relocation.r_info));
            if (type != kJumpSlot && type != kGlobalData) continue;
            if (std::strcmp(names + symbols[ELF64_R_SYM(relocation.r_info)].st_name, function) != 0) continue;
            return reinterpret_cast<void**>(base + relocation.r_offset);
        }
    }
    return nullptr;
}
#else
void** entryIn(const LoadedObject&, const char*) { return nullptr; }
#endif

// Takes only 0-9 and a-f, the lower-case digits the kernel prints: 'c' gives 12.
int hexDigit(char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; }

// The protection of the mapping that holds `address`, as /proc/self/maps tells it; -1 when it
// cannot be read. Each line starts "start-end rwxp ", read as it comes whatever the line's length.
int protectionAt(std::uintptr_t address) noexcept {
    const int file = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (file < 0) return -1;
    // The parsing state lives outside the read loop, so a line cut by the end of the buffer goes
    // on in the next read.
    enum class Reading { start, end, permissions, rest } reading = Reading::start;
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    int permissionsRead = 0;
    int protection = 0;
    int found = -1;
    char buffer[4096];
    while (found < 0) {
        const ssize_t count = ::read(file, buffer, sizeof buffer);
        // A signal interrupted the read before it delivered anything, so it is tried again.
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        for (ssize_t i = 0; i < count && found < 0; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                reading = Reading::start;
                from = to = 0;
                permissionsRead = protection = 0;
                continue;
            }
            switch (reading) {
                case Reading::start:
                    if (c == '-') reading = Reading::end;
                    else from = from * 16 + static_cast<std::uintptr_t>(hexDigit(c));
                    break;
                case Reading::end:
                    if (c == ' ') reading = Reading::permissions;
                    else to = to * 16 + static_cast<std::uintptr_t>(hexDigit(c));
                    break;
                case Reading::permissions:
                    if (c == 'r') protection |= PROT_READ;
                    if (c == 'w') protection |= PROT_WRITE;
                    if (c == 'x') protection |= PROT_EXEC;
                    // The fourth character, private or shared, sets no bit but completes the
                    // field. The end address is exclusive: for a mapping 1000-2000, address 2000
                    // belongs to the next one.
                    if (++permissionsRead == 4) {
                        reading = Reading::rest;
                        if (address >= from && address < to) found = protection;
                    }
                    break;
                case Reading::rest: break;
            }
        }
    }
    ::close(file);
    return found;
}

}  // namespace

ImportedFunctionEntry ImportedFunctionEntry::in(const LoadedObject& object, const char* function) noexcept {
    ImportedFunctionEntry entry;
    entry.address_ = entryIn(object, function);
    return entry;
}

bool ImportedFunctionEntry::pointAt(void* target) const noexcept {
    if (address_ == nullptr) return false;
    const auto address = reinterpret_cast<std::uintptr_t>(address_);
    const int protection = protectionAt(address);
    if (protection < 0) return false;
    if ((protection & PROT_WRITE) != 0) {
        // One atomic store, so a thread calling through the slot meanwhile finds the old target or
        // the new one, not a mix of both.
        __atomic_store_n(address_, target, __ATOMIC_RELEASE);
        return true;
    }
    // Writable for the change only: nothing else writes to a page the loader made read-only.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // mprotect needs an address at the start of a page: with 4096-byte pages, 0x12345678 becomes
    // 0x12345000.
    void* pageStart = reinterpret_cast<void*>(address & ~(page - 1));
    // The old bits stay set, since other threads may be reading entries on this page during the
    // change.
    if (::mprotect(pageStart, page, protection | PROT_WRITE) != 0) return false;
    __atomic_store_n(address_, target, __ATOMIC_RELEASE);
    ::mprotect(pageStart, page, protection);
    return true;
}

}  // namespace platform
