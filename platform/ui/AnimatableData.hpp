#pragma once
#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/graphics/Color.hpp"

namespace platform {

// The numbers a view animates (an opacity, a scale, an offset's two lengths, a colour's four
// components, a shape's own data...), kept inline: reading them allocates nothing.
class AnimatableData {
public:
    static constexpr std::size_t kCapacity = 16;

    // Only the values in use are written or copied: most views have none, and this is made for
    // every view whose value changes.
    AnimatableData() {}
    // Named colours pushed are taken in `scheme` (the one of the view they belong to).
    explicit AnimatableData(ColorScheme scheme) : colorScheme_(scheme) {}
    AnimatableData(const AnimatableData& o) : size_(o.size_), colorScheme_(o.colorScheme_) {
        std::copy_n(o.values_.begin(), size_, values_.begin());
    }
    AnimatableData& operator=(const AnimatableData& o) {
        size_ = o.size_;
        colorScheme_ = o.colorScheme_;
        std::copy_n(o.values_.begin(), size_, values_.begin());
        return *this;
    }

    void push(double value) {
        if (size_ < kCapacity) values_[size_++] = value;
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
    double at(std::size_t index) const { return index < size_ ? values_[index] : 0; }
    double& operator[](std::size_t index) { return values_[index]; }
    double operator[](std::size_t index) const { return values_[index]; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    void resize(std::size_t n) {
        n = std::min(n, kCapacity);
        for (std::size_t i = size_; i < n; ++i) values_[i] = 0;
        size_ = n;
    }
    bool operator==(const AnimatableData& o) const {
        return size_ == o.size_ && std::equal(values_.begin(), values_.begin() + size_, o.values_.begin());
    }

private:
    std::array<double, kCapacity> values_;
    std::size_t size_ = 0;
    ColorScheme colorScheme_ = ColorScheme::light;
};

}  // namespace platform
