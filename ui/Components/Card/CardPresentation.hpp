#pragma once


#include "platform/functional/Closure.hpp"
#include "platform/ui/Animation.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"

// What the alert and banner presenters share.
namespace ovrix::card_presentation {

// `layers` with the presenter's implicit animation, whose `showCard` takes the caller's flag,
// inside `withAnimation`, when it comes on screen and at every change of the flag.
platform::AnyView followingFlag(platform::AnyView layers, const platform::Animation& animation,
                                const platform::Binding<bool>& isPresented, const platform::State<bool>& showCard);

// The tap that closes a card when permitted: writes false into the flag, then calls `onDismiss`.
platform::Closure<void()> tapDismissal(platform::Binding<bool> isPresented, bool enableTapToDismiss,
                                   platform::Closure<void()> onDismiss);

}  // namespace ovrix::card_presentation
