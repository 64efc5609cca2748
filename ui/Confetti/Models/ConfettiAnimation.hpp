#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ovrix {

// Where a confetti burst is emitted and which way it flies: from a line as wide as the view or from
// its horizontal centre, just above its top edge (down) or just below its bottom edge (up).
class ConfettiAnimation {
public:
    enum Value : std::uint8_t { fullWidthToDown, fullWidthToUp, centerWidthToDown, centerWidthToUp };

    constexpr ConfettiAnimation(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // The four cases in tag order.
    static const std::array<ConfettiAnimation, 4>& allCases();
    // The case's name ("fullWidthToDown") and a readable label ("Full Width to Down").
    std::string id() const;
    std::string debugName() const;

private:
    Value value_;
};

}  // namespace ovrix

// Hashed by its tag, as an integer.
template <>
struct std::hash<ovrix::ConfettiAnimation> {
    std::size_t operator()(ovrix::ConfettiAnimation a) const noexcept {
        return std::hash<int>{}(static_cast<int>(static_cast<ovrix::ConfettiAnimation::Value>(a)));
    }
};
