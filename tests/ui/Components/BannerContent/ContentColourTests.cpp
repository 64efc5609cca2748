/*
 * Draws each banner, card and notice and compares the colours that come out with the ones
 * expected. A table pairs each content with the string keys it shows, the ink expected for them
 * and the number of template pictures. Each row is drawn in a fresh TreeHost under one theme, in
 * light and dark, with and without a foreground set round it. Texts are then found by their
 * localized words, while picture colours are read from the host's recorded display items.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ContentTesting.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "ui/Components/BannerContent/CameraPermissionBanner.hpp"
#include "ui/Components/BannerContent/CaptureFailedAlert.hpp"
#include "ui/Components/BannerContent/Leveling/AlertLevelingContent.hpp"
#include "ui/Components/BannerContent/Leveling/BannerTiltContent.hpp"
#include "ui/Components/BannerContent/Posing/AlertPosingContent.hpp"
#include "ui/Components/BannerContent/Posing/AlertPosingPrepareContent.hpp"
#include "ui/Components/BannerContent/Positioning/AlertPositioningContent.hpp"
#include "ui/Components/BannerContent/Positioning/AlertPositioningPrepareContent.hpp"
#include "ui/Components/BannerContent/Recording/AlertRecordingPrepareContent.hpp"
#include "ui/Components/BannerContent/UnsupportedDeviceAlert.hpp"
#include "ui/Extensions/LocalizedStringLookup.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// The colours the template pictures were drawn in.
std::vector<Color> templatePictureColours(TreeHost& host) {
    // One entry per template picture in drawing order, duplicates kept, so comparing the whole
    // vector checks the number of pictures as well as their colours.
    std::vector<Color> out;
    for (const auto& item : host.record().items()) {
        const bool picture = item.kind == DisplayItem::Kind::svg || item.kind == DisplayItem::Kind::image;
        if (!picture || !item.templateImage) continue;
        // A picture painted with something other than a plain colour still gets an entry. Its
        // components of -1 match no expected colour, so the comparison fails instead of the
        // picture going uncounted.
        const auto* color = std::get_if<Color>(&item.paint);
        out.push_back(color ? *color : Color{-1, -1, -1, -1});
    }
    return out;
}

}  // namespace

// The contents bring no colour of their own: a text or template picture that sets none takes the
// foreground chosen round the content or, where nobody chose one, the platform's label colour of
// the appearance, never the theme's text colour. Only the leveling card, the unsupported-device
// notice and the failure notice draw their texts in the theme's title text colour.
TEST(ContentColours, TextsAndTemplatePicturesTakeTheForegroundInForceNeverTheThemesTextColour) {
    enum class Ink { inForce, titleText };
    struct Row {
        const char* name;
        AnyView content;
        std::vector<const char*> keys;  // the content's own texts, buttons aside
        Ink ink;
        // Zero is a check too: a template picture that turns up in such a row fails it.
        std::size_t templatePictures;
    };
    // Ten rows, each in two schemes with two foreground choices, make 40 drawings.
    const Row rows[] = {
        {"positioning banner", AlertPositioningContent(DetectionFeedback::emptyFrame()), {"DetectionError.Text.NotInFrame"}, Ink::inForce, 0},
        {"posing banner", AlertPosingContent(DetectionFeedback::failed(DetectionFailure::notUpright)), {"DetectionError.Text.notUpright"}, Ink::inForce, 0},
        {"tilt banner", BannerTiltContent::forLevel(MotionDetector::Level::level), {"Leveling.Level"}, Ink::inForce, 0},
        {"positioning card", AlertPositioningPrepareContent(), {"Positioning.Step.Title"}, Ink::inForce, 1},
        {"posing card", AlertPosingPrepareContent(), {"Posing.Step.Title"}, Ink::inForce, 1},
        {"recording card", AlertRecordingPrepareContent(), {"Recording.Step.Title"}, Ink::inForce, 1},
        {"camera permission", CameraPermissionBanner([] {}), {"Permissions.Camera.Denied.Description"}, Ink::inForce, 0},
        {"leveling card", AlertLevelingContent(Binding<bool>::constant(true)), {"Leveling.Step.Title", "Leveling.Step.Message"}, Ink::titleText, 0},
        {"unsupported device", UnsupportedDeviceAlert(Binding<bool>::constant(true)), {"UnsupportedDevice.Title", "UnsupportedDevice.Message"}, Ink::titleText, 0},
        {"capture failed", CaptureFailedAlert("CaptureFailed.Processing.Message", [] {}), {"CaptureFailed.Title", "CaptureFailed.Processing.Message"}, Ink::titleText, 0},
    };
    // Text colours like no other, so that taking either shows.
    const Color textColour = Color::rgb8(90, 20, 20);
    const Color titleTextColour = Color::rgb8(0, 120, 0);
    const OvrixThemeConfiguration theme({.titleTextColor = titleTextColour, .textColor = textColour});
    // Differs from both theme colours, so a text drawn in the wrong one of the three cannot pass.
    const Color round = Color::rgb8(20, 40, 160);
    for (const auto& row : rows) {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            for (const std::optional<Color>& chosen : {std::optional<Color>(), std::optional<Color>(round)}) {
                SCOPED_TRACE(std::string(row.name) + (scheme == ColorScheme::dark ? " dark" : " light") +
                             (chosen ? " chosen" : " default"));
                // Declared before the host, so it is destroyed after it.
                ManualClock clock;
                AnyView root = applyTheme(row.content, theme);
                // Set outside the theme, so the content has to inherit the colour through the
                // themed tree.
                if (chosen) root = root.foregroundColor(*chosen);
                TreeHost host(root, {358, 844});
                const EnvironmentValues environment = inScheme(scheme);
                host.setEnvironment(environment);
                // With a colour chosen this is 20, 40, 160 in both schemes; without one it is the
                // default of the very environment the host was given, so it follows the scheme.
                const Color inForce = chosen.value_or(environment.foregroundColorOrDefault());

                const auto texts = drawnTexts(host);
                for (const char* key : row.keys) {
                    SCOPED_TRACE(key);
                    const std::string words = localizedString(key);
                    const auto drawn =
                        std::find_if(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text == words; });
                    // Stops the whole test, later rows included, because the next line
                    // dereferences the iterator.
                    ASSERT_NE(drawn, texts.end());
                    EXPECT_EQ(drawn->color, row.ink == Ink::titleText ? titleTextColour : inForce);
                }
                // Goes over every drawn text, so those the row does not list, such as button
                // labels, are covered as well.
                for (const auto& text : texts) EXPECT_NE(text.color, textColour) << text.text;
                // For the posing card this expects one entry, the colour in force; for a row with
                // 0 it expects an empty vector.
                EXPECT_EQ(templatePictureColours(host), std::vector<Color>(row.templatePictures, inForce));
            }
        }
    }
}
