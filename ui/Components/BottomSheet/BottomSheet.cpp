/*
 * Slides a panel in from the bottom edge over a tinted backdrop, both governed by one shared flag.
 * The body measures the space, stacks backdrop, panel and border, and places the last two with the
 * same calculateOffset, so they move as one. The drag gesture writes the finger's travel into
 * state that calculateOffset reads back. Taps, flicks and long drags all end in dismiss, which
 * lowers the flag, and the offset then puts the panel below the edge.
 */
#include "ui/Components/BottomSheet/BottomSheet.hpp"

#include "platform/ui/AnyTransition.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui/Styles/RoundedCorner.hpp"

namespace ovrix {

using namespace platform;

namespace {
constexpr RectCorner kTopCorners = RectCorner::topLeft | RectCorner::topRight;
}

// In content(content()) the inner name is the parameter: the closure runs here, once, and only the
// view it returns is kept.
BottomSheet::BottomSheet(Binding<bool> isPresented, double height, double topBarHeight, bool showTopIndicator,
                         Animation animation, platform::Closure<void()> onDismiss, const platform::Closure<AnyView()>& content)
    : isPresented(std::move(isPresented)),
      height(height),
      topBarHeight(topBarHeight),
      content(content()),
      showTopIndicator(showTopIndicator),
      animation(animation),
      onDismiss(std::move(onDismiss)) {}

BottomSheet::BottomSheet(Binding<bool> isPresented, double height, double topBarHeight, bool showTopIndicator,
                         platform::Closure<void()> onDismiss, const platform::Closure<AnyView()>& content)
    : BottomSheet(std::move(isPresented), height, topBarHeight, showTopIndicator, Animation::easeInOut(0.3),
                  std::move(onDismiss), content) {}

// The flag is written before the callback runs. A caller that lowers the flag itself does not come
// through here, so onDismiss reports only the user's dismissals. It may be empty.
void BottomSheet::dismiss() const {
    isPresented.set(false);
    if (onDismiss) onDismiss();
}

AnyView BottomSheet::body() const {
    // The copy shares this sheet's state; the reader builds from it when it is placed.
    return GeometryReader([self = *this](const GeometryProxy& geometry) -> AnyView {
        // Both sides must be zero for nothing to be built; a space with just one zero side still
        // gets the sheet.
        if (geometry.size.width == 0 && geometry.size.height == 0) return EmptyView();
        // Keyed on the flag: showing and hiding animate, the panel following a finger does not.
        return ZStack(Alignment::bottom(),
                      {self.fullScreenLightGrayOverlay(), self.panel(geometry).overlay(self.border(geometry))})
            .animation(self.animation, self.isPresented.get());
    });
}

AnyView BottomSheet::fullScreenLightGrayOverlay() const {
    return If(isPresented.get(), ColorView(theme->overlayColor())
                                     .edgesIgnoringSafeArea(Edges::all)
                                     .transition(AnyTransition::opacity())
                                     .animation(animation)
                                     .onTapGesture(1, [self = *this] {
                                         // Should a tap arrive after the flag has fallen, it does
                                         // nothing, so onDismiss is not called twice for one
                                         // dismissal.
                                         if (self.isPresented.get()) self.dismiss();
                                     }));
}

AnyView BottomSheet::panel(const GeometryProxy& geometry) const {
    // The bottom padding equals the distance by which calculateOffset pushes the shown panel into
    // the safe area, so the background reaches down there while the content stays above it.
    AnyView stack = VStack(HorizontalAlignment::center, 0.0,
                           {Spacer(), content.padding(Edges::bottom, geometry.safeAreaInsets.bottom), Spacer()})
                        .gesture(drag(), GestureMask::all)
                        .fixedSize(false, true)
                        .frame(geometry.size.width, std::nullopt)
                        .background(ColorView(theme->backgroundColor()));
    return ovrix::cornerRadius(stack, theme->sheetCornerRadius(), kTopCorners)
        .animation(animation)
        .offset(0, calculateOffset(geometry));
}

AnyView BottomSheet::border(const GeometryProxy& geometry) const {
    const double radius = theme->sheetCornerRadius();
    AnyView stroke = RoundedRectangle(radius, CornerStyle::circular)
                         .strokeBorder(theme->outlineGradient(), kBorderWidth)
                         .animation(animation);
    // Clipped before it moves, as the panel is: clipped after, an upward drag would cut its top away.
    return ovrix::cornerRadius(stroke, radius, kTopCorners).offset(0, calculateOffset(geometry));
}

// Gives the shift down from the bottom-aligned place in the stack. As sheetHeight returns the full
// height of the space, the halves cancel when shown and add up when hidden. With a height of 800
// and a bottom inset of 34, the shown panel sits at 400 - 400 + 34 = 34, a drag of 50 makes it 84,
// and the hidden one waits at 400 + 400 + 34 + 5 = 839.
double BottomSheet::calculateOffset(const GeometryProxy& geometry) const {
    const double h = geometry.size.height;
    const double b = geometry.safeAreaInsets.bottom;
    const double s = sheetHeight(geometry);
    if (!isPresented.get()) return h / 2 + s / 2 + b + kHiddenGap;
    // Only a drag in progress moves the panel: a cancelled one leaves no offset behind.
    return h / 2 - s / 2 + b + (*isDragging ? *draggedOffset : 0);
}

DragGesture BottomSheet::drag() const {
    return DragGesture(10, CoordinateSpace::local)
        .updating(isDragging,
                  [previous = previousDragValue](const DragGesture::Value&, bool& dragging) {
                      // A new drag measures no speed against the last update of an earlier one.
                      if (!dragging) previous.set(std::nullopt);
                      // Lets calculateOffset count the drag. As gesture state it falls back to
                      // false by itself when the drag ends or is cancelled.
                      dragging = true;
                  })
        .onChanged([self = *this](const DragGesture::Value& value) {
            // A flick dismisses while the finger is still down; the later updates of that drag
            // stop here and cannot dismiss again.
            if (!self.isPresented.get()) return;
            self.draggedOffset.set(value.translation.height);
            if (const auto& previous = self.previousDragValue.get()) {
                const double elapsed = secondsOf(value.time - previous->time);
                // Returns without replacing the reference, so the interval can grow: with updates
                // at 0, 3 and 6 ms, the second is skipped and the third is measured against the
                // first. It also keeps a zero interval out of the division.
                if (elapsed < kMinimumSpeedInterval) return;
                // Downward travel is positive: 15 points in 0.01 s give 1500 and dismiss, while an
                // upward flick is negative and never does.
                const double speed = (value.translation.height - previous->translation.height) / elapsed;
                if (speed > kDismissSpeed) {
                    self.dismiss();
                    return;
                }
            }
            self.previousDragValue.set(value);
        })
        .onEnded([self = *this](const DragGesture::Value& value) {
            // With a height of 300 the threshold is 60: a release at exactly 60 stays open, one at
            // 61 dismisses. The flag is tested first because a flick may already have closed the
            // sheet.
            if (self.isPresented.get() && value.translation.height > self.dragToDismissThreshold()) self.dismiss();
            // Runs after a dismissing drag too, so the next showing does not start from an old
            // offset.
            withAnimation(self.animation, [&] { self.draggedOffset.set(0); });
            self.previousDragValue.set(std::nullopt);
        });
}

AnyView bottomSheet(const AnyView& view, Binding<bool> isPresented, double height, double topBarHeight,
                    bool showTopIndicator, platform::Closure<void()> onDismiss, const platform::Closure<AnyView()>& content) {
    // The sheet is in the stack whether shown or not; the flag only decides where its panel stands
    // and whether the backdrop exists.
    return ZStack(Alignment::center(), {view, BottomSheet(std::move(isPresented), height, topBarHeight,
                                                          showTopIndicator, std::move(onDismiss), content)});
}

AnyView bottomSheet(const AnyView& view, Binding<bool> isPresented, double height, platform::Closure<void()> onDismiss,
                    const platform::Closure<AnyView()>& content) {
    return bottomSheet(view, std::move(isPresented), height, BottomSheet::kDefaultTopBarHeight, true,
                       std::move(onDismiss), content);
}

AnyView BottomSheetDemo::body() const {
    // Passes no dismissal callback, which dismiss allows for by testing it before the call.
    return bottomSheet(
        Button("Show Sheet", [showSheet = showSheet] { showSheet.set(!showSheet.get()); }), showSheet.binding(), 300,
        nullptr, [] { return AnyView(Text("This is a sheet")); });
}

AnyView BottomSheetDemo_Previews::previews() { return BottomSheetDemo(); }

}  // namespace ovrix
