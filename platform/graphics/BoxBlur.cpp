#include "platform/graphics/BoxBlur.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Box widths whose three passes give about the given sigma.
void boxSizes(double sigma, int sizes[3]) {
    double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    int upper = lower + 2;
    double m = (12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4);
    int count = static_cast<int>(std::lround(m));
    for (int i = 0; i < 3; ++i) sizes[i] = i < count ? lower : upper;
}

// One pass of a box of radius r along a line of n samples `step` bytes apart.
void boxLine(std::uint8_t* line, int n, int step, int r, std::vector<int>& scratch) {
    scratch.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) scratch[static_cast<std::size_t>(i)] = line[i * step];
    auto at = [&](int i) { return scratch[static_cast<std::size_t>(std::clamp(i, 0, n - 1))]; };
    int window = 2 * r + 1;
    int sum = 0;
    for (int i = -r; i <= r; ++i) sum += at(i);
    for (int i = 0; i < n; ++i) {
        line[i * step] = static_cast<std::uint8_t>((sum + window / 2) / window);
        sum += at(i + r + 1) - at(i - r);
    }
}

}  // namespace

int BoxBlur::reach(double sigma) {
    if (!(sigma >= 0.5)) return 0;
    return static_cast<int>(std::ceil(3 * sigma)) + 1;
}

void BoxBlur::apply(std::uint8_t* pixels, int width, int height, int stride, int channels, double sigma) {
    if (!(sigma >= 0.5) || !std::isfinite(sigma) || width <= 0 || height <= 0) return;
    int sizes[3];
    boxSizes(std::min(sigma, 1000.0), sizes);
    std::vector<int> scratch;
    for (int size : sizes) {
        int r = (size - 1) / 2;
        if (r <= 0) continue;
        for (int y = 0; y < height; ++y) {
            for (int c = 0; c < channels; ++c) {
                boxLine(pixels + static_cast<std::ptrdiff_t>(y) * stride + c, width, channels, r, scratch);
            }
        }
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                boxLine(pixels + static_cast<std::ptrdiff_t>(x) * channels + c, height, stride, r, scratch);
            }
        }
    }
}

}  // namespace platform
