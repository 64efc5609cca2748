/*
 * Centres a fixed-size symbol by putting spacers on all four sides, which take up the room left
 * over.
 */
#include "ui/Components/Icons/CameraPlaceholderIcon.hpp"

#include "platform/ui/Image.hpp"
#include "platform/ui/Stacks.hpp"

namespace ovrix {

using namespace platform;

AnyView CameraPlaceholderIcon::body() const {
    // resizable() has to come before frame(), or the symbol would keep its own size inside the 100
    // × 75 box.
    AnyView symbol = Image::systemName("camera")
                         .resizable()
                         .frame(100, 75)
                         .foregroundColor(theme->primaryIconColor())
                         .opacity(0.25);
    return VStack({Spacer(), HStack({Spacer(), symbol, Spacer()}), Spacer()});
}

AnyView CameraPlaceholderIcon_Previews::previews() { return CameraPlaceholderIcon(); }

}  // namespace ovrix
