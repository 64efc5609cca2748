// Preloaded into a program under test (LD_PRELOAD) to end its X server at one chosen moment, from
// inside the program, as a session's server ending would at that instant:
//   OVRIX_X_SERVER_PID=PID        the server (Xvfb) to end, with SIGTERM as a session ends it;
//   OVRIX_END_X_SERVER_AFTER=CALL right after the program's first call of CALL returns, the server is
//                                 ended and its end waited for, before the program goes on.
//                                 CALL is XOpenDisplay, XCreateWindow, XShmAttach (SDL sharing the
//                                 frame's memory with the server), or XInternAtom:NAME (the first
//                                 time the atom NAME is asked for).
//   OVRIX_END_X_SERVER_BEFORE_REPLY=K     just before the K-th reply the program waits for (libX11's
//                                 _XReply, on any connection), the server is ended, so that very
//                                 reply is the one found missing;
//   OVRIX_END_X_SERVER_BEFORE_REPLY=NAME  the same before the reply of the next call of NAME
//                                 (XGetModifierMapping, which SDL asks when its window takes focus).
//   OVRIX_END_X_SERVER_ONCE=PATH  the moment counts only once the file PATH exists (the test makes
//                                 it when the program has come where it wants the server to end).
//   OVRIX_UNANSWERED_WINDOW_MAPPED=1  a window's attributes asked for and never answered (the
//                                 connection is gone) read as a mapped window's: XGetWindowAttributes
//                                 leaves them as they were, and a caller that reads them anyway
//                                 (SDL, hiding a window) reads whatever its stack held.
// The program's connections see the server gone at their next request, wherever that comes.
// Whatever the environment, it counts the requests that put pixels or a title into a window
// (XShmPutImage, XPutImage, XSetTextProperty): the program reads the count through
// `ovrix_x_window_writes()`, found with dlsym.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Whether the test has let the moment come (OVRIX_END_X_SERVER_ONCE).
bool armed() {
    const char* path = std::getenv("OVRIX_END_X_SERVER_ONCE");
    return path == nullptr || ::access(path, F_OK) == 0;
}

// Whether `call` (with `argument`, for XInternAtom the atom's name) is the moment chosen.
bool isTheMoment(const char* call, const char* argument = nullptr) {
    const char* chosen = std::getenv("OVRIX_END_X_SERVER_AFTER");
    if (chosen == nullptr || !armed()) return false;
    const std::size_t length = std::strlen(call);
    if (std::strncmp(chosen, call, length) != 0) return false;
    if (chosen[length] == '\0') return argument == nullptr;
    return chosen[length] == ':' && argument != nullptr && std::strcmp(chosen + length + 1, argument) == 0;
}

// Once: the server is sent SIGTERM and is gone (its sockets closed) when this returns.
void endTheServer() {
    static std::atomic<bool> ended{false};
    if (ended.exchange(true)) return;
    const char* pidText = std::getenv("OVRIX_X_SERVER_PID");
    const pid_t server = pidText != nullptr ? static_cast<pid_t>(std::atol(pidText)) : 0;
    if (server <= 0) return;
    // Not this program's child: a pidfd tells when it has exited, which is after its descriptors
    // were closed.
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, server, 0));
    ::kill(server, SIGTERM);
    if (exited < 0) return;
    pollfd gone{exited, POLLIN, 0};
    while (::poll(&gone, 1, -1) < 0 && errno == EINTR) {
    }
    ::close(exited);
}

// The reply chosen by OVRIX_END_X_SERVER_BEFORE_REPLY: a count, or the name of a call.
const char* replyChosen() { return std::getenv("OVRIX_END_X_SERVER_BEFORE_REPLY"); }

// The named call whose reply is waited for next on this thread.
thread_local const char* callAwaitingReply = nullptr;

// Just before a reply is read: the server ends now when this is the reply chosen.
void beforeReply() {
    static std::atomic<long> replies{0};
    const char* chosen = replyChosen();
    if (chosen == nullptr) return;
    const long count = replies.fetch_add(1) + 1;
    char* end = nullptr;
    const long k = std::strtol(chosen, &end, 10);
    const bool byCount = end != chosen && *end == '\0';
    if (byCount ? count == k : callAwaitingReply != nullptr && std::strcmp(chosen, callAwaitingReply) == 0 && armed()) {
        endTheServer();
    }
}

template <class Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// Seen by the program's libraries in place of libX11's (every symbol is hidden unless said).
#define INTERPOSED extern "C" __attribute__((visibility("default")))

INTERPOSED Display* XOpenDisplay(const char* name) {
    static const auto open = real<Display* (*)(const char*)>("XOpenDisplay");
    Display* display = open(name);
    if (display != nullptr && isTheMoment("XOpenDisplay")) endTheServer();
    return display;
}

INTERPOSED Atom XInternAtom(Display* display, const char* name, Bool onlyIfExists) {
    static const auto intern = real<Atom (*)(Display*, const char*, Bool)>("XInternAtom");
    const Atom atom = intern(display, name, onlyIfExists);
    if (isTheMoment("XInternAtom", name)) endTheServer();
    return atom;
}

INTERPOSED Window XCreateWindow(Display* display, Window parent, int x, int y, unsigned width, unsigned height,
                                unsigned border, int depth, unsigned kind, Visual* visual, unsigned long mask,
                                XSetWindowAttributes* attributes) {
    using Create = Window (*)(Display*, Window, int, int, unsigned, unsigned, unsigned, int, unsigned, Visual*,
                              unsigned long, XSetWindowAttributes*);
    static const auto create = real<Create>("XCreateWindow");
    const Window window = create(display, parent, x, y, width, height, border, depth, kind, visual, mask, attributes);
    if (isTheMoment("XCreateWindow")) endTheServer();
    return window;
}

// MIT-SHM's, from libXext; the segment's description is passed on untouched.
INTERPOSED Bool XShmAttach(Display* display, void* segment) {
    static const auto attach = real<Bool (*)(Display*, void*)>("XShmAttach");
    const Bool attached = attach(display, segment);
    if (isTheMoment("XShmAttach")) endTheServer();
    return attached;
}

INTERPOSED Status XGetWindowAttributes(Display* display, Window window, XWindowAttributes* attributes) {
    static const auto get = real<Status (*)(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
    if (std::getenv("OVRIX_UNANSWERED_WINDOW_MAPPED") != nullptr) attributes->map_state = IsViewable;
    return get(display, window, attributes);
}

// The reply (an xReply) is passed on untouched.
INTERPOSED Status _XReply(Display* display, void* reply, int extra, Bool discard) {
    static const auto read = real<Status (*)(Display*, void*, int, Bool)>("_XReply");
    beforeReply();
    return read(display, reply, extra, discard);
}

INTERPOSED XModifierKeymap* XGetModifierMapping(Display* display) {
    static const auto get = real<XModifierKeymap* (*)(Display*)>("XGetModifierMapping");
    callAwaitingReply = "XGetModifierMapping";
    XModifierKeymap* map = get(display);
    callAwaitingReply = nullptr;
    return map;
}

namespace {

std::atomic<unsigned long> windowWrites{0};

}  // namespace

INTERPOSED unsigned long ovrix_x_window_writes() { return windowWrites.load(); }

// MIT-SHM's, from libXext (its header left out, as for XShmAttach above).
INTERPOSED Bool XShmPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int fromX, int fromY, int toX, int toY,
                             unsigned width, unsigned height, Bool sendEvent) {
    using Put = Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool);
    static const auto put = real<Put>("XShmPutImage");
    ++windowWrites;
    return put(display, drawable, gc, image, fromX, fromY, toX, toY, width, height, sendEvent);
}

INTERPOSED int XPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int fromX, int fromY, int toX, int toY,
                         unsigned width, unsigned height) {
    using Put = int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
    static const auto put = real<Put>("XPutImage");
    ++windowWrites;
    return put(display, drawable, gc, image, fromX, fromY, toX, toY, width, height);
}

INTERPOSED void XSetTextProperty(Display* display, Window window, XTextProperty* text, Atom property) {
    static const auto set = real<void (*)(Display*, Window, XTextProperty*, Atom)>("XSetTextProperty");
    ++windowWrites;
    set(display, window, text, property);
}
