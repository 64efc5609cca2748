#pragma once

namespace platform {

// The System V shared-memory segments SDL makes in a call the window host made, told from every other
// segment of the process. SDL shares a window's frame with the X server through a segment that it
// marks for removal once the server has attached it; a call of SDL left before that (the server gone
// meanwhile) leaves a segment that would outlive the process, and only that one may be marked then:
// the host's own segments are never touched, whenever they were made.
//
// libSDL2's own calls of shmget go through a recorder (its entry in the library's table of imported
// functions is pointed at one); the recorder keeps the segments made on a thread between
// beginCall() and endCall(). Every other caller of shmget reaches the C library as before, the
// host's own calls above all: where SDL is not a shared library of its own (linked into the program,
// or into the object that holds this code) nothing is changed, nothing recorded and nothing ever
// marked. The entry's page keeps the protection the loader gave it. The entry is never put back:
// the object that holds the recorder stays loaded for the rest of the process instead (a host that
// unloads a shared OvrixKit while SDL stays), so that no call of SDL's, on whatever thread, can
// reach unmapped code. Where the entry cannot be found or changed, nothing is recorded either, and a
// segment SDL made in a call the server's end cut short outlives the process.
class SdlSharedMemory {
public:
    // Puts the recorder in place, once for the process; false when it could not be.
    static bool install();
    // The same for the shared library that holds `code` (install() names SDL's), each time
    // it is called.
    static bool installInTheLibraryHolding(const void* code);
    // On the thread that calls SDL, around the call.
    static void beginCall() noexcept;
    static void endCall() noexcept;
    // Marks for removal what SDL made on this thread since beginCall() and had not marked itself.
    static void markWhatTheCallMade() noexcept;
};

}  // namespace platform
