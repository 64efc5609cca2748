// A shared library that calls shmget, which the tests of SdlSharedMemory load in SDL's place. It is
// linked (platform/ui/CMakeLists.txt) so that its entry for shmget is on the last page of what the
// loader makes read-only once it has filled it: a page the loader leaves writable, for the
// library's data starts on it too.
#include <sys/ipc.h>
#include <sys/shm.h>

#define SHMGET_CALLER_API __attribute__((visibility("default")))

extern "C" {

// In the library's data: not zero, so not among the zeroed globals after it.
SHMGET_CALLER_API int shmget_caller_data = 1;

// A private segment of one page, made through the library's entry for shmget.
SHMGET_CALLER_API int shmget_caller_make_segment() { return ::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600); }

SHMGET_CALLER_API void shmget_caller_write_data() { shmget_caller_data = shmget_caller_data + 1; }

}
