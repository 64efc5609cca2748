#include "platform/ui/X11WindowFrame.hpp"

#include <X11/Xatom.h>

#include <algorithm>
#include <thread>

#include "platform/ui/X11Library.hpp"
#include "platform/ui/X11WindowWatch.hpp"

namespace platform {

// The Xlib calls it makes.
struct X11WindowFrame::Xlib {
    X11Library library;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*getProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                       unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*flush)(Display*) = nullptr;
    Status (*queryTree)(Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
    Status (*attributes)(Display*, Window, XWindowAttributes*) = nullptr;
    Bool (*translate)(Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    int (*move)(Display*, Window, int, int) = nullptr;
    Display* display = nullptr;
    Window window = None;

    bool load() {
        return library.load(internAtom, "XInternAtom") && library.load(getProperty, "XGetWindowProperty") &&
               library.load(free, "XFree") && library.load(sendEvent, "XSendEvent") && library.load(flush, "XFlush") &&
               library.load(queryTree, "XQueryTree") && library.load(attributes, "XGetWindowAttributes") &&
               library.load(translate, "XTranslateCoordinates") && library.load(move, "XMoveWindow");
    }
    bool windowManagerRuns() const { return library.windowManagerRuns(display); }

    // `use(values, count)` on the 32-bit values (as longs, as Xlib hands them) of `of`'s property
    // `name` of `type`, at most `most` of them, when it has it. Allocates nothing of ours: it runs
    // inside the watch's calls, which throw nothing.
    template <class Use>
    void withProperty(Window of, const char* name, Atom type, long most, Use use) const {
        Atom got = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        if (getProperty(display, of, internAtom(display, name, False), 0, most, False, type, &got, &format, &count, &left, &data) ==
                Success &&
            data != nullptr && got == type && format == 32) {
            use(reinterpret_cast<const long*>(data), count);
        }
        if (data != nullptr) free(data);
    }

    // Whether the window manager lists `atom` among what it supports.
    bool supports(Atom atom) const {
        bool found = false;
        withProperty(DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM, 4096, [&](const long* atoms, unsigned long count) {
            found = std::find(atoms, atoms + count, static_cast<long>(atom)) != atoms + count;
        });
        return found;
    }

    // The window's _NET_FRAME_EXTENTS (left, right, top, bottom), once the window manager has set it.
    bool extents(WindowPlacement::Frame& frame) const {
        bool found = false;
        withProperty(window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4, [&](const long* sides, unsigned long count) {
            if (count != 4) return;
            // A side beyond any screen is no frame's.
            const auto side = [](long value) { return static_cast<int>(std::clamp(value, 0L, 1L << 16)); };
            frame = {side(sides[0]), side(sides[1]), side(sides[2]), side(sides[3])};
            found = true;
        });
        return found;
    }

    // Where the window and the root's child that holds it are, borders included.
    struct Seen {
        bool framed = false;  // in a window manager's frame, both shown
        int frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Seen&) const = default;
        WindowPlacement::Frame frame() const {
            return {std::max(0, x - frameX), std::max(0, frameX + frameWidth - x - width), std::max(0, y - frameY),
                    std::max(0, frameY + frameHeight - y - height)};
        }
    };
    Seen look() const {
        Seen seen;
        const Window root = DefaultRootWindow(display);
        Window holder = window;
        // A window manager nests a few windows deep at most; the bound is against a tree that changes
        // under the walk.
        for (int depth = 0; depth < 16; ++depth) {
            Window itsRoot = None;
            Window parent = None;
            Window* children = nullptr;
            unsigned count = 0;
            if (queryTree(display, holder, &itsRoot, &parent, &children, &count) == 0) return seen;
            if (children != nullptr) free(children);
            if (parent == root || parent == None) break;
            holder = parent;
        }
        XWindowAttributes frame{};
        XWindowAttributes own{};
        int x = 0;
        int y = 0;
        Window child = None;
        if (attributes(display, holder, &frame) == 0 || attributes(display, window, &own) == 0 ||
            translate(display, window, root, 0, 0, &x, &y, &child) == 0) {
            return seen;
        }
        seen.framed = holder != window && frame.map_state == IsViewable && own.map_state == IsViewable;
        seen.frameX = frame.x;
        seen.frameY = frame.y;
        seen.frameWidth = frame.width + 2 * frame.border_width;
        seen.frameHeight = frame.height + 2 * frame.border_width;
        seen.x = x - own.border_width;
        seen.y = y - own.border_width;
        seen.width = own.width + 2 * own.border_width;
        seen.height = own.height + 2 * own.border_width;
        return seen;
    }

};

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// How often a wait looks again: a window manager answers within a few milliseconds.
constexpr milliseconds kLookEvery{5};
// A frame that holds still this long is where the window manager leaves it.
constexpr milliseconds kStillFor{20};

}  // namespace

X11WindowFrame::X11WindowFrame(SDL_Window* window, X11WindowWatch& watch, std::function<bool()> meanwhile)
    : watch_(watch), meanwhile_(std::move(meanwhile)) {
    const auto onX11 = X11Library::windowOf(window);
    if (!onX11) return;
    auto x = std::make_unique<Xlib>();
    if (!x->load()) return;
    x->display = onX11->display;
    x->window = onX11->window;
    x_ = std::move(x);
}

X11WindowFrame::~X11WindowFrame() = default;

bool X11WindowFrame::pause() const {
    if (meanwhile_ && !meanwhile_()) return false;
    std::this_thread::sleep_for(kLookEvery);
    return true;
}

X11WindowFrame::Outcome X11WindowFrame::ended() const {
    return watch_.connectionLost() ? Outcome::connectionEnded : Outcome::destroyedElsewhere;
}

X11WindowFrame::Outcome X11WindowFrame::ask(milliseconds bound) {
    if (!x_) return Outcome::noWindowManager;
    Xlib& x = *x_;
    bool runs = false;
    bool offered = false;
    if (!watch_.survive([&] {
            runs = x.windowManagerRuns();
            if (!runs) return;
            offered = x.supports(x.internAtom(x.display, "_NET_REQUEST_FRAME_EXTENTS", False));
            if (!offered) return;
            XEvent request{};
            request.xclient.type = ClientMessage;
            request.xclient.window = x.window;
            request.xclient.message_type = x.internAtom(x.display, "_NET_REQUEST_FRAME_EXTENTS", False);
            request.xclient.format = 32;
            x.sendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                        &request);
            x.flush(x.display);
        }) ||
        watch_.destroyed()) {
        return ended();
    }
    if (!runs) return Outcome::noWindowManager;
    if (!offered) return Outcome::unanswered;
    const Clock::time_point giveUp = Clock::now() + bound;
    while (true) {
        bool told = false;
        if (!watch_.survive([&] { told = x.extents(frame_); }) || watch_.destroyed()) return ended();
        if (told) return Outcome::learnt;
        if (Clock::now() >= giveUp) return Outcome::unanswered;
        if (!pause()) return Outcome::gaveWay;
    }
}

X11WindowFrame::Outcome X11WindowFrame::measure(milliseconds bound) {
    if (!x_) return Outcome::noWindowManager;
    Xlib& x = *x_;
    const Clock::time_point giveUp = Clock::now() + bound;
    Xlib::Seen last;
    Clock::time_point stillSince = Clock::now();
    while (true) {
        bool runs = false;
        Xlib::Seen seen;
        if (!watch_.survive([&] {
                runs = x.windowManagerRuns();
                if (runs) seen = x.look();
            }) ||
            watch_.destroyed()) {
            return ended();
        }
        if (!runs) return Outcome::noWindowManager;
        if (!(seen == last)) {
            last = seen;
            stillSince = Clock::now();
        }
        // Framed, and done with it: a window manager may size its frame once more as it shows it.
        if (seen.framed && Clock::now() - stillSince >= kStillFor) {
            frame_ = seen.frame();
            return Outcome::learnt;
        }
        if (Clock::now() >= giveUp) return Outcome::unanswered;
        if (!pause()) return Outcome::gaveWay;
    }
}

X11WindowFrame::Outcome X11WindowFrame::moveTo(int toX, int toY, milliseconds bound) {
    if (!x_) return Outcome::noWindowManager;
    Xlib& x = *x_;
    Xlib::Seen seen;
    // Until it holds still (a window manager may still be moving it as a resize asked), or the bound:
    // `learnt` then, whether or not it moved.
    const auto settled = [&](Clock::time_point giveUp, bool untilMoved) {
        const Xlib::Seen from = seen;
        Clock::time_point stillSince = Clock::now();
        while (true) {
            Xlib::Seen now;
            if (!watch_.survive([&] { now = x.look(); }) || watch_.destroyed()) return ended();
            if (!(now == seen)) {
                seen = now;
                stillSince = Clock::now();
            }
            const bool moved = !untilMoved || seen.frameX != from.frameX || seen.frameY != from.frameY;
            if ((moved && Clock::now() - stillSince >= kStillFor) || Clock::now() >= giveUp) return Outcome::learnt;
            if (!pause()) return Outcome::gaveWay;
        }
    };
    if (!watch_.survive([&] { seen = x.look(); }) || watch_.destroyed()) return ended();
    if (!seen.framed) {
        // Not framed yet: placed as the window manager maps it.
        if (!watch_.survive([&] {
                x.move(x.display, x.window, toX, toY);
                x.flush(x.display);
            }) ||
            watch_.destroyed()) {
            return ended();
        }
        return Outcome::learnt;
    }
    if (const Outcome still = settled(Clock::now() + bound, false); still != Outcome::learnt) return still;
    int askX = toX;
    int askY = toY;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (seen.frameX == toX && seen.frameY == toY) return Outcome::learnt;
        if (attempt > 0) {
            // The window manager put it off by as much as this: asked again by as much the other way.
            askX += toX - seen.frameX;
            askY += toY - seen.frameY;
        }
        if (!watch_.survive([&] {
                x.move(x.display, x.window, askX, askY);
                x.flush(x.display);
            }) ||
            watch_.destroyed()) {
            return ended();
        }
        if (const Outcome still = settled(Clock::now() + bound, true); still != Outcome::learnt) return still;
    }
    return seen.frameX == toX && seen.frameY == toY ? Outcome::learnt : Outcome::unanswered;
}

}  // namespace platform
