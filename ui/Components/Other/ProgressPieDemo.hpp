#pragma once

#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"

namespace ovrix {

// A slider over 0 … 1 and a progress pie bound to the same value, each change swept over 0.25 s.
struct ProgressPieDemo : platform::View<ProgressPieDemo> {
    explicit ProgressPieDemo(double progress = 0) : progress(progress) {}

    platform::AnyView body() const override;

    platform::State<double> progress;
};

struct ProgressPieDemo_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
