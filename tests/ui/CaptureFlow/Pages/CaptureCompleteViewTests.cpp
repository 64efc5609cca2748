/*
 * Builds the capture-complete content in a tree host of exactly its own size and checks both its
 * look and its button. A small fixture applies a theme with distinctive values, so a matching
 * colour or font in a node's environment must have come through that theme. Node frames then give
 * the layout, and a counter raised by the view's action shows what each tap did.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/EnvironmentValues.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"
#include "ui/CaptureFlow/Pages/CaptureCompleteView.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

using namespace platform;
using namespace ovrix;

namespace {

// Title and body colours differ, so a view that swapped them would fail.
const Color kTitle = Color::rgb8(200, 10, 10);
const Color kText = Color::rgb8(10, 120, 10);

// The content at the sheet's height, as the root view presents it, in a theme of telling colours
// and a custom font family.
struct Sheet {
    // Declared before the host, so the clock exists while the tree is built and outlives it.
    ManualClock clock;
    int actions = 0;
    TreeHost host;
    // The action captures this, so a Sheet must stay where it was constructed. Frame and host
    // share one size, leaving no slack around the content.
    explicit Sheet(double width = 390)
        : host(applyTheme(CaptureCompleteView([this] { ++actions; }).frame(width, CaptureCompleteView::height),
                          OvrixThemeConfiguration({.titleTextColor = kTitle,
                                                   .textColor = kText,
                                                   .largeTitleFont = Font{"Serif", 34, FontWeight::regular},
                                                   .bodyFont = Font{"Serif", 17, FontWeight::regular}})),
               {width, CaptureCompleteView::height}) {}
    // Matches the localization key, not the displayed wording.
    Node* text(const std::string& key) {
        return host.find([&](Node& n) {
            const auto* t = n.view().as<Text>();
            return t && t->key == key;
        });
    }
};

}  // namespace

TEST(CaptureCompleteView, TitleAndMessageAtTheTopAndContinueAtTheBottomInTheThemesFontsAndColours) {
    Sheet sheet;
    Node* title = sheet.text("CaptureComplete.Title");
    Node* message = sheet.text("CaptureComplete.Message");
    Node* button = sheet.host.findType<Button>();
    ASSERT_TRUE(title && message && button);
    EXPECT_DOUBLE_EQ(title->frame().minY(), 16);
    EXPECT_DOUBLE_EQ(message->frame().minY(), title->frame().maxY() + 4 + 16);
    EXPECT_DOUBLE_EQ(button->frame().maxY(), CaptureCompleteView::height);
    // 16 points at each side leave 390 - 32 = 358 for the button.
    EXPECT_DOUBLE_EQ(button->frame().minX(), 16);
    EXPECT_DOUBLE_EQ(button->frame().width(), 390 - 32);

    const auto& titleEnvironment = title->environment();
    // The theme supplies this font as regular; bold is the view's own addition to the family and
    // size.
    EXPECT_EQ(titleEnvironment.get<FontKey>(), (Font{"Serif", 34, FontWeight::bold}));
    EXPECT_EQ(titleEnvironment.get<ForegroundColorKey>(), kTitle);
    EXPECT_EQ(titleEnvironment.get<MultilineTextAlignmentKey>(), TextAlignment::center);
    const auto& messageEnvironment = message->environment();
    EXPECT_EQ(messageEnvironment.get<FontKey>(), (Font{"Serif", 17, FontWeight::regular}));
    EXPECT_EQ(messageEnvironment.get<ForegroundColorKey>(), kText);
    EXPECT_EQ(messageEnvironment.get<MultilineTextAlignmentKey>(), TextAlignment::center);
}

// Nothing stops a second tap: each one runs the action.
TEST(CaptureCompleteView, EveryTapOnContinueRunsTheAction) {
    Sheet sheet;
    sheet.host.record();
    Node* label = sheet.text("Button.Continue");
    ASSERT_TRUE(label);
    EXPECT_TRUE(sheet.host.tap(*label));
    EXPECT_EQ(sheet.actions, 1);
    sheet.clock.advance(0.5);
    sheet.host.record();
    // Looked up afresh, so the tap doesn't rely on the earlier node surviving the second pass.
    EXPECT_TRUE(sheet.host.tap(*sheet.text("Button.Continue")));
    EXPECT_EQ(sheet.actions, 2);
}
