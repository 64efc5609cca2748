/*
 * Finds the program or shared library whose loaded segments contain an address, and can pin it in
 * memory. The lookup hands a Search to dl_iterate_phdr through its untyped data pointer; the
 * callback fills it in and returns nonzero to end the walk at the first match.
 */
#include "platform/ui/LoadedObject.hpp"

#include <dlfcn.h>

namespace platform {

namespace {

struct Search {
    ElfW(Addr) address;
    bool first = true;
    std::optional<LoadedObject> found = std::nullopt;
};

int visit(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<Search*>(data);
    // The loader visits the program first.
    const bool isProgram = search.first;
    // Cleared before the segments are checked, so the flag is right for the next object whichever
    // way this call returns.
    search.first = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        const ElfW(Addr) start = info->dlpi_addr + header.p_vaddr;
        // The end is exclusive: a segment at 0x4000 of 0x1000 bytes holds 0x4FFF but not 0x5000.
        if (header.p_type != PT_LOAD || search.address < start || search.address >= start + header.p_memsz) continue;
        search.found = LoadedObject{info->dlpi_addr, info->dlpi_phdr, info->dlpi_phnum,
                                    info->dlpi_name != nullptr ? info->dlpi_name : "", isProgram};
        return 1;
    }
    return 0;
}

}  // namespace

std::optional<LoadedObject> LoadedObject::holding(const void* address) noexcept {
    Search search{reinterpret_cast<ElfW(Addr)>(address)};
    ::dl_iterate_phdr(visit, &search);
    return search.found;
}

bool LoadedObject::keepLoaded() const noexcept {
    if (isProgram) return true;
    // The reference taken here is never given back either.
    return ::dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

}  // namespace platform
