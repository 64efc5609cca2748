/*
 * Lays out the text and the Continue button of the sheet that ends a successful capture, and hands
 * each tap to the action it was given, leaving the closing of the sheet to that action.
 */
#include "ui/CaptureFlow/Pages/CaptureCompleteView.hpp"

#include "Shared/OvrixBundle.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui/Components/BottomSheet/BottomSheet.hpp"
#include "ui/Styles/PrimaryActionButtonStyle.hpp"

namespace ovrix {

using namespace platform;

AnyView CaptureCompleteView::body() const {
    // The Spacer takes the height left over in the sheet, which holds the button at the bottom.
    // The button copies the action, so its closure does not depend on this view value staying
    // alive.
    return VStack(HorizontalAlignment::center, 4,
                  {
                      Text("CaptureComplete.Title", ovrixBundle())
                          .font(theme->largeTitleFont().bold())
                          .foregroundColor(theme->titleTextColor())
                          .multilineTextAlignment(TextAlignment::center),
                      Text("CaptureComplete.Message", ovrixBundle())
                          .font(theme->bodyFont())
                          .foregroundColor(theme->textColor())
                          .multilineTextAlignment(TextAlignment::center)
                          .padding(),
                      Spacer(),
                      Button([action = action] { action(); }, Text("Button.Continue", ovrixBundle()))
                          .buttonStyle(PrimaryActionButtonStyle())
                          .padding(Edges::horizontal),
                  })
        .padding(Edges::top);
}

AnyView CaptureCompleteView_Previews::previews() {
    // A constant binding ignores writes, so nothing can bring this sheet down.
    return bottomSheet(VStack(std::vector<AnyView>{}), Binding<bool>::constant(true), CaptureCompleteView::height,
                       nullptr, [] { return AnyView(CaptureCompleteView([] {})); });
}

}  // namespace ovrix
