#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// Progress as a pie filling clockwise from 12 o'clock: a disc in the theme's background colour with
// a pie in its primary colour inset by `innerPadding`, in the largest square that fits the width
// offered. Every change of the bound value sweeps linearly over `animationDuration` seconds.
struct ProgressPie : platform::View<ProgressPie> {
    platform::Environment<OvrixThemeConfiguration> theme;
    platform::Binding<double> progress;
    double innerPadding = 16;
    double animationDuration = 0.25;

    explicit ProgressPie(platform::Binding<double> progress, double innerPadding = 16, double animationDuration = 0.25)
        : progress(std::move(progress)), innerPadding(innerPadding), animationDuration(animationDuration) {}

    platform::AnyView body() const override;
};

}  // namespace ovrix
