#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/ui/ImportedFunctionEntry.hpp"
#include "platform/ui/LoadedObject.hpp"
#include "platform/ui/SdlSharedMemory.hpp"
#include "tests/support/TimeLimits.hpp"

using platform::ImportedFunctionEntry;
using platform::LoadedObject;
using platform::SdlSharedMemory;

namespace {

using MakeSegment = int (*)();
using Install = bool (*)(const void*);

// `body` run in a child process, so that what it changes of the process's tables stays there: the
// code it returns, or 128 + the signal that ended it (SIGALRM, 142, after half a minute on an idle
// machine: it hung).
template <class Body>
int inAChild(Body body) {
    std::fflush(nullptr);
    const unsigned limit = ovrix::testing::alarmSeconds(30);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(limit);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The protection /proc/self/maps shows for the page holding `address` ("rw-p"); empty if none.
std::string protectionAt(const void* address) {
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long from = 0;
        unsigned long to = 0;
        char protection[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, protection) == 3 && at >= from && at < to) return protection;
    }
    return "";
}

// Whether a segment that `make` makes in a call of the host's, as SDL's are made, is taken for one
// of SDL's: marked for removal once the call has ended, and so gone, for nothing attached it.
bool takenForSdlsWhenMadeInACall(MakeSegment make) {
    SdlSharedMemory::beginCall();
    const int id = make();
    SdlSharedMemory::endCall();
    SdlSharedMemory::markWhatTheCallMade();
    shmid_ds segment{};
    if (id < 0 || ::shmctl(id, IPC_STAT, &segment) != 0) return id >= 0;
    ::shmctl(id, IPC_RMID, nullptr);
    return false;
}

int makeSegmentInTheProgram() { return ::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600); }

template <class Function>
Function named(void* library, const char* name) {
    return reinterpret_cast<Function>(::dlsym(library, name));
}

}  // namespace

// The library that calls shmget in SDL's place has its entry on the page its data starts on, the
// last of the part the loader made read-only once it had filled it, which the loader left writable.
// Its entry pointed at the recorder, the page is as it was: the library still writes its data, and
// its segments made in a call are recorded.
TEST(SdlSharedMemory, AnEntryOnThePageOfTheLibrarysDataLeavesThatPageAsItWas) {
#if !defined(OVRIX_SHMGET_CALLER_SHARES_ITS_DATA_PAGE)
    GTEST_SKIP() << "the library that calls shmget could not be linked with its data on its entry's page";
#endif
    const int ended = inAChild([] {
        void* library = ::dlopen(OVRIX_SHMGET_CALLER, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return 2;
        const auto make = named<MakeSegment>(library, "shmget_caller_make_segment");
        const auto writeData = named<void (*)()>(library, "shmget_caller_write_data");
        const auto* data = static_cast<const int*>(::dlsym(library, "shmget_caller_data"));
        const auto object = LoadedObject::holding(reinterpret_cast<const void*>(make));
        if (!object) return 2;
        const ImportedFunctionEntry entry = ImportedFunctionEntry::in(*object, "shmget");
        const auto page = ~(static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)) - 1);
        const std::string before = protectionAt(data);
        if (!entry.found() || (reinterpret_cast<std::uintptr_t>(entry.address()) & page) != (reinterpret_cast<std::uintptr_t>(data) & page) ||
            before.find('w') == std::string::npos) {
            return 3;
        }
        if (!SdlSharedMemory::installInTheLibraryHolding(reinterpret_cast<const void*>(make))) return 4;
        writeData();
        if (*data != 2) return 5;
        if (protectionAt(data) != before) return 6;
        return takenForSdlsWhenMadeInACall(make) ? 0 : 7;
    });
    EXPECT_EQ(ended, 0) << "2: the library was not loaded; 3: its entry is not on the writable page of its data; 4: the "
                           "recorder was not put in place; 139 (SIGSEGV; AddressSanitizer's report and 1, or 134): the "
                           "library could not write its data; 5: its data was not written; 6: the page's protection changed; 7: "
                           "its segment was not recorded";
}

// Where SDL is no shared library of its own, linked into the program or into the object that holds
// the recorder (a plug-in with OvrixKit and SDL in it), its calls are a host's: nothing is put in
// place, and the entry is left as it was, wherever the recorder is.
TEST(SdlSharedMemory, NothingIsPutInPlaceWhereSdlIsInTheProgramOrInTheRecordersObject) {
    struct Case {
        const char* where;
        bool recorderInPlugIn;
        bool sdlInPlugIn;
    };
    for (const Case& test : {Case{"in the program, with the recorder", false, false},
                             Case{"in the program, the recorder in a plug-in", true, false},
                             Case{"in the recorder's plug-in", true, true}}) {
        const int ended = inAChild([&test] {
            void* plugIn = test.recorderInPlugIn ? ::dlopen(OVRIX_RECORDER_PLUG_IN, RTLD_NOW | RTLD_LOCAL) : nullptr;
            if (test.recorderInPlugIn && plugIn == nullptr) return 2;
            const Install install = plugIn != nullptr ? named<Install>(plugIn, "recorder_plug_in_install")
                                                      : SdlSharedMemory::installInTheLibraryHolding;
            const MakeSegment make = test.sdlInPlugIn ? named<MakeSegment>(plugIn, "recorder_plug_in_make_segment")
                                                      : makeSegmentInTheProgram;
            const auto object = LoadedObject::holding(reinterpret_cast<const void*>(make));
            if (!object) return 2;
            const ImportedFunctionEntry entry = ImportedFunctionEntry::in(*object, "shmget");
            if (!entry.found()) return 3;
            void* const before = *entry.address();
            if (install(reinterpret_cast<const void*>(make))) return 4;
            if (*entry.address() != before) return 5;
            return !test.recorderInPlugIn && takenForSdlsWhenMadeInACall(make) ? 6 : 0;
        });
        EXPECT_EQ(ended, 0) << "SDL " << test.where << ": 2: not loaded; 3: no entry for shmget; 4: the recorder was put "
                               "in place; 5: the entry was changed; 6: a segment made in a call was taken for SDL's";
    }
}

// A host that unloads its plug-in, OvrixKit in it, once the plug-in has pointed the library's entry
// at its recorder: the library, still loaded, calls shmget as before, for the plug-in stays.
TEST(SdlSharedMemory, ALibrarysCallsOutliveThePlugInThatChangedItsEntry) {
    const int ended = inAChild([] {
        void* library = ::dlopen(OVRIX_SHMGET_CALLER, RTLD_NOW | RTLD_LOCAL);
        void* plugIn = ::dlopen(OVRIX_RECORDER_PLUG_IN, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr || plugIn == nullptr) return 2;
        const auto make = named<MakeSegment>(library, "shmget_caller_make_segment");
        if (!named<Install>(plugIn, "recorder_plug_in_install")(reinterpret_cast<const void*>(make))) return 3;
        ::dlclose(plugIn);
        const int id = make();
        if (id < 0) return 4;
        ::shmctl(id, IPC_RMID, nullptr);
        return 0;
    });
    EXPECT_EQ(ended, 0) << "2: not loaded; 3: the recorder was not put in place; 139 (SIGSEGV; AddressSanitizer's report "
                           "and 1, or 134): the library's call reached the unloaded plug-in; 4: no segment was made";
}
