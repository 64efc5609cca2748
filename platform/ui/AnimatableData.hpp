#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Color.hpp"

namespace platform {

// The numbers a view animates (an opacity, a scale, an offset's two lengths, a colour's four
// components, a shape's own data...), as many as it has. The first sixteen are kept inline, so the
// usual view reads and copies them without allocating; a longer list moves to the heap whole.
class OVRIX_API AnimatableData {
public:
    static constexpr std::size_t kInline = 16;

    // Only the values in use are written or copied: most views have none, and this is made for
    // every view whose value changes.
    AnimatableData() {}
    // Named colours pushed are taken in `scheme` (the one of the view they belong to).
    explicit AnimatableData(ColorScheme scheme) : colorScheme_(scheme) {}
    AnimatableData(const AnimatableData& o) : size_(o.size_), colorScheme_(o.colorScheme_) {
        if (o.onHeap()) {
            heap_ = o.heap_;
        } else {
            std::copy_n(o.inline_.begin(), size_, inline_.begin());
        }
    }
    AnimatableData& operator=(const AnimatableData& o) {
        if (this == &o) return *this;
        size_ = o.size_;
        colorScheme_ = o.colorScheme_;
        if (o.onHeap()) {
            heap_ = o.heap_;
        } else {
            heap_.clear();
            std::copy_n(o.inline_.begin(), size_, inline_.begin());
        }
        return *this;
    }

    void push(double value) {
        if (size_ < kInline) {
            inline_[size_++] = value;
            return;
        }
        if (size_ == kInline) heap_.assign(inline_.begin(), inline_.end());
        heap_.push_back(value);
        ++size_;
    }
    // A colour animates premultiplied, so a fade from clear does not pass through black.
    void push(const Color& named) {
        const Color c = named.resolved(colorScheme_);
        push(c.red * c.alpha);
        push(c.green * c.alpha);
        push(c.blue * c.alpha);
        push(c.alpha);
    }
    Color colorAt(std::size_t index) const {
        double a = std::clamp(at(index + 3), 0.0, 1.0);
        if (a <= 0) return Color::clear();
        auto channel = [&](std::size_t i) { return std::clamp(at(index + i) / a, 0.0, 1.0); };
        return {channel(0), channel(1), channel(2), a};
    }
    double at(std::size_t index) const { return index < size_ ? data()[index] : 0; }
    double& operator[](std::size_t index) { return data()[index]; }
    double operator[](std::size_t index) const { return data()[index]; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        size_ = 0;
        heap_.clear();
    }
    bool operator==(const AnimatableData& o) const { return size_ == o.size_ && std::equal(data(), data() + size_, o.data()); }

private:
    bool onHeap() const { return size_ > kInline; }
    double* data() { return onHeap() ? heap_.data() : inline_.data(); }
    const double* data() const { return onHeap() ? heap_.data() : inline_.data(); }

    std::array<double, kInline> inline_;
    std::vector<double> heap_;  // every value, once there are more than kInline
    std::size_t size_ = 0;
    ColorScheme colorScheme_ = ColorScheme::light;
};

}  // namespace platform
