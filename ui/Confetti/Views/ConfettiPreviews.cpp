/*
 * Registers a preview that plays the completion burst over a white view. The registry keeps a
 * factory, so each request builds a new preview view.
 */
#include "ui/Confetti/Views/ConfettiPreviews.hpp"

#include "platform/ui/Preview.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/State.hpp"
#include "ui/Confetti/Views/ConfettiModifier.hpp"

namespace ovrix {

namespace {

using namespace platform;

struct ConfettiBurst_Previews : View<ConfettiBurst_Previews> {
    // Starts lowered and is raised in onAppear, so the burst begins when the view appears and not
    // when it is built.
    State<bool> isPresented{false};

    AnyView body() const override {
        return completionConfetti(ColorView(Color::white()).ignoresSafeArea(), isPresented.binding())
            .onAppear([flag = isPresented] { flag.set(true); });
    }
};

}  // namespace

void registerConfettiPreviews() {
    // Half a second into the burst.
    PreviewRegistry::shared().add(
        {.name = "ConfettiBurst_Previews", .make = [] { return AnyView(ConfettiBurst_Previews()); }, .posterTime = 0.6});
}

}  // namespace ovrix
