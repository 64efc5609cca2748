#include "platform/ui/SdlSharedMemory.hpp"

#include <SDL.h>
#include <dlfcn.h>
#include <sys/shm.h>
#include <unistd.h>

#include <mutex>

#include "platform/ui/ImportedFunctionEntry.hpp"
#include "platform/ui/LoadedObject.hpp"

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

// Our own calls, and a host's, are never recorded: only a library other than the program and the
// object that holds this code has its entry changed. That object then stays loaded for good, for
// the library would call into unmapped code once it went (a plug-in's copy of OvrixKit unloaded
// while SDL stays).
bool pointShmgetAtTheRecorder(const void* code) {
    madeBy = reinterpret_cast<Shmget>(::dlsym(RTLD_DEFAULT, "shmget"));
    if (madeBy == nullptr) return false;
    const auto library = LoadedObject::holding(code);
    const auto ours = LoadedObject::holding(reinterpret_cast<const void*>(&recordingShmget));
    if (!library || !ours || library->isProgram || *library == *ours) return false;
    const ImportedFunctionEntry entry = ImportedFunctionEntry::in(*library, "shmget");
    if (!entry.found() || !ours->keepLoaded()) return false;
    return entry.pointAt(reinterpret_cast<void*>(&recordingShmget));
}

}  // namespace

bool SdlSharedMemory::install() {
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] { installed = pointShmgetAtTheRecorder(reinterpret_cast<const void*>(&SDL_CreateWindow)); });
    return installed;
}

bool SdlSharedMemory::installInTheLibraryHolding(const void* code) { return pointShmgetAtTheRecorder(code); }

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
