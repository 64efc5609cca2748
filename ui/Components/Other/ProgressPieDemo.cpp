/*
 * Shares one state value between a slider and a pie through bindings, so dragging the slider
 * rewrites the value the pie reads.
 */
#include "ui/Components/Other/ProgressPieDemo.hpp"

#include "platform/ui/Slider.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/Components/Other/ProgressPie.hpp"

namespace ovrix {

using namespace platform;

AnyView ProgressPieDemo::body() const {
    return VStack({Slider(progress.binding(), {0, 1}), ProgressPie(progress.binding())}).padding();
}

AnyView ProgressPieDemo_Previews::previews() { return ProgressPieDemo(); }

}  // namespace ovrix
