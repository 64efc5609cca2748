// A plug-in that holds the window host's recorder of SDL's shared memory (OvrixKit linked into it),
// which the tests of SdlSharedMemory load and unload as a host would a plug-in of its own.
#include <sys/ipc.h>
#include <sys/shm.h>

#include "platform/ui/SdlSharedMemory.hpp"

#define RECORDER_PLUG_IN_API __attribute__((visibility("default")))

extern "C" {

RECORDER_PLUG_IN_API bool recorder_plug_in_install(const void* code) {
    return platform::SdlSharedMemory::installInTheLibraryHolding(code);
}

// The plug-in's own call of shmget, through its own entry.
RECORDER_PLUG_IN_API int recorder_plug_in_make_segment() { return ::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600); }

}
