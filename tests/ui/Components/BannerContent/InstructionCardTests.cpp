/*
 * Lays out five cards in a host of 358 by 844 points and compares the text dump of each whole tree
 * with a stored one. A dump line gives a node, its left and top edge and its width and height,
 * with two spaces of indent for each level of depth. The comparison is of exact strings, so a
 * change in wording, spacing, picture size or nesting shows up as a difference. When a card is
 * changed on purpose, the numbers of its neighbours usually move too, because the column is
 * centred.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/TreeHost.hpp"
#include "ui/Components/BannerContent/Leveling/AlertLevelingContent.hpp"
#include "ui/Components/BannerContent/Posing/AlertPosingPrepareContent.hpp"
#include "ui/Components/BannerContent/Positioning/AlertPositioningPrepareContent.hpp"
#include "ui/Components/BannerContent/Recording/AlertRecordingPrepareContent.hpp"
#include "ui/Components/BannerContent/UnsupportedDeviceAlert.hpp"

using namespace platform;
using namespace ovrix;

// Each card as an alert card lays it out on a phone (358 points offered): a centred column, padded,
// its texts wrapped and centred, its picture stretched to its fixed frame and padded, its button
// across the column below a top inset.
TEST(InstructionCards, LayOutTheirColumnAsTheFlowShowsIt) {
    // The card is held as an AnyView so that five unrelated types fit in one table.
    struct Case {
        const char* name;
        AnyView card;
        // The tree as dump must print it, down to the last line break.
        std::string dump;
    };
    // The numbers can be checked by hand. The leveling card is 545.76 high, so it starts at (844 -
    // 545.76) / 2 = 149.12. Its column holds 65.19 + 251 + 97.78 + 75.79 plus three gaps of 8,
    // which is 513.76, and 16 of padding above and below gives 545.76. The button is 20 + 19.79 +
    // 20 = 59.79 high, and 75.79 with its top inset of 16.
    const Case cases[] = {
        {"leveling", AlertLevelingContent(Binding<bool>::constant(true)),
         "AlertLevelingContent (0,149.12 358x545.76)\n"
         "  Padding 16 (0,149.12 358x545.76)\n"
         "    VStack (16,165.12 326x513.76)\n"
         "      Text \"Stand your phone upright\" (38.36,165.12 281.29x65.19)\n"
         "      Padding 16 (108.5,238.31 141x251)\n"
         "        Frame 109x219 (124.5,254.31 109x219)\n"
         "          Image \"phone_position\" (124.5,254.31 109x219)\n"
         "      Text \"Prop it up at waist height, with the screen facing you.\" (32.88,497.31 292.25x97.78)\n"
         "      Padding 16,0,0,0 (16,603.09 326x75.79)\n"
         "        Button (16,619.09 326x59.79)\n"
         "          StyledButton (16,619.09 326x59.79)\n"
         "            Shadow (16,619.09 326x59.79)\n"
         "              Scale (16,619.09 326x59.79)\n"
         "                Clip (16,619.09 326x59.79)\n"
         "                  Background (16,619.09 326x59.79)\n"
         "                    Padding 20,0,20,0 (16,619.09 326x59.79)\n"
         "                      FlexFrame (16,639.09 326x19.79)\n"
         "                        Text \"Level my phone\" (103.49,639.09 151.02x19.79)\n"
         "                    Color rgba(0.31,0.847,0.871,1) (16,619.09 326x59.79)\n"},
        {"positioning", AlertPositioningPrepareContent(),
         "AlertPositioningPrepareContent (2,192.11 354x459.78)\n"
         "  Padding 16 (2,192.11 354x459.78)\n"
         "    VStack (18,208.11 322x427.78)\n"
         "      Text \"Step back until your whole body is in view\" (19.17,208.11 319.66x97.78)\n"
         "      Padding 16 (18,313.89 322x322)\n"
         "        Frame 290x290 (34,329.89 290x290)\n"
         "          Image \"body_scan_large\" (34,329.89 290x290)\n"},
        {"posing", AlertPosingPrepareContent(),
         "AlertPosingPrepareContent (10.88,168.41 336.24x507.19)\n"
         "  Padding 16 (10.88,168.41 336.24x507.19)\n"
         "    VStack (26.88,184.41 304.24x475.19)\n"
         "      Text \"Stand with feet apart and arms out\" (26.88,184.41 304.24x65.19)\n"
         "      Padding 16 (73,257.59 212x402)\n"
         "        Frame 180x370 (89,273.59 180x370)\n"
         "          Image \"body\" (89,273.59 180x370)\n"},
        // The angle is where the turn that began on appearing is headed.
        {"recording", AlertRecordingPrepareContent(),
         "AlertRecordingPrepareContent (12.87,156.91 332.26x530.19)\n"
         "  Padding 16 (12.87,156.91 332.26x530.19)\n"
         "    VStack (28.87,172.91 300.26x498.19)\n"
         "      Text \"Turn around slowly on the spot\" (28.87,172.91 300.26x65.19)\n"
         "      Rotation3D 360deg about 0,1,0 (80.5,246.09 197x425)\n"
         "        Padding 16 (80.5,246.09 197x425)\n"
         "          Frame 165x393 (96.5,262.09 165x393)\n"
         "            Image \"spin\" (96.5,262.09 165x393)\n"},
        {"unsupported device", UnsupportedDeviceAlert(Binding<bool>::constant(true)),
         "UnsupportedDeviceAlert (0,297.33 358x249.34)\n"
         "  Padding 16 (0,297.33 358x249.34)\n"
         "    VStack (16,313.33 326x217.34)\n"
         "      Text \"This device can't scan\" (46.68,313.33 264.65x65.19)\n"
         "      Padding 1,0,0,0 (22.87,386.52 312.25x60.37)\n"
         "        Text \"A body scan needs a front depth camera, and this device doesn't have one.\" (22.87,387.52 312.25x59.37)\n"
         "      Padding 16,0,0,0 (16,454.88 326x75.79)\n"
         "        Button (16,470.88 326x59.79)\n"
         "          StyledButton (16,470.88 326x59.79)\n"
         "            Shadow (16,470.88 326x59.79)\n"
         "              Scale (16,470.88 326x59.79)\n"
         "                Clip (16,470.88 326x59.79)\n"
         "                  Background (16,470.88 326x59.79)\n"
         "                    Padding 20,0,20,0 (16,470.88 326x59.79)\n"
         "                      FlexFrame (16,490.88 326x19.79)\n"
         "                        Text \"Close\" (153.18,490.88 51.63x19.79)\n"
         "                    Color rgba(0.31,0.847,0.871,1) (16,470.88 326x59.79)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Not advanced, so no animation is moved on by the test before the dump. It is declared
        // first and so outlives the host.
        ManualClock clock;
        // The width offered is the limit, not the result. Cards with a button fill all 358 points,
        // while the others shrink to their widest child: the positioning picture is 290 + 32 = 322
        // wide, and 354 with the card's padding, which leaves 2 points on each side.
        TreeHost host(c.card, {358, 844});
        EXPECT_EQ(host.dump(), c.dump);
    }
}
