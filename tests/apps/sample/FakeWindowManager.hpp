#pragma once

#include <sys/types.h>

#include <atomic>
#include <optional>
#include <string>

#include "tests/support/SharedWithChildren.hpp"

namespace ovrix::testing {

// A window manager of the test's own, in a process of its own: it frames each window mapped, the
// frame at the screen's top-left corner with a title bar above the window, and from then on never
// moves it, as one that hangs once it has framed a window: a request to move it goes unanswered (one
// that asks for a size alone is honoured), though it is seen. Before it frames a window, it does what
// is asked. It speaks no EWMH (as twm), so a program learns its frame only by measuring it. What it
// saw is known to every process forked after it started, at once (shared memory): a moment that
// falls, for sure, after the program asked to move its framed window.
class FakeWindowManager {
public:
    // The frame's sides around a window, in pixels.
    static constexpr int kSide = 4;  // left, right and bottom
    static constexpr int kTitleBar = 24;

    // Starts on the display named `display` (":N"): manages() once it has taken the screen.
    explicit FakeWindowManager(const std::string& display);
    ~FakeWindowManager();
    FakeWindowManager(const FakeWindowManager&) = delete;
    FakeWindowManager& operator=(const FakeWindowManager&) = delete;

    // Whether it took the screen (no other window manager had it).
    bool manages() const { return manages_; }
    struct Position {
        int x, y;
        bool operator==(const Position&) const = default;
    };
    // Where the first request to move a framed window asked it to go (its frame's corner); none
    // while no such request came.
    std::optional<Position> firstMoveAsked() const;

private:
    // Written by the window manager's process alone, read by any other.
    struct Seen {
        static_assert(std::atomic<int>::is_always_lock_free, "shared between processes");
        std::atomic<int> movesAsked{0};
        std::atomic<int> x{0};
        std::atomic<int> y{0};
    };
    SharedWithChildren<Seen> seen_;
    pid_t pid_ = -1;
    bool manages_ = false;
};

}  // namespace ovrix::testing
