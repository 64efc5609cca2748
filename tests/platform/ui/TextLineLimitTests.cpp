/*
 * Checks how a line limit cuts a text, how the limit is inherited, and how changing it affects a
 * live host. A text keeps two strings apart here: findText() matches the full one the view was
 * given, while drawnText() returns the one recorded for drawing, with its ellipsis. Expected
 * heights come from a separate TextLayout or from the known height of a body line.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/graphics/TextLayout.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"

using namespace platform;

namespace {
// Long enough to take four lines at 200 points; the cut strings below depend on this wording and
// on the body font.
const std::string kLong = "Stand about two metres from the phone and keep your whole body in the picture";

// The text the host draws for its one text view.
std::string drawnText(TreeHost& host) {
    // Records the host afresh at each call, so it follows a changed root. The first text item
    // wins, and a tree that draws no text gives an empty string.
    for (const auto& item : host.record().items()) {
        if (item.kind == DisplayItem::Kind::text && item.text) return item.text->text();
    }
    return {};
}
}  // namespace

TEST(TextLineLimit, TheLastLineIsCutWithAnEllipsis) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<int> limit;
        std::optional<double> width;  // none: the ideal size
        std::string shown;
        int lines;
    };
    // The cut may fall inside a word, as in "pho…". A line break counts towards the limit even
    // when the width is free, and at 4 points only the ellipsis is left.
    const Case cases[] = {
        {"no limit wraps", kLong, std::nullopt, 200.0, kLong, 4},
        {"two lines", kLong, 2, 200.0, "Stand about two metres from the pho\u2026", 2},
        {"one line", kLong, 1, 200.0, "Stand about two met\u2026", 1},
        {"fits: unchanged", "Hold still", 1, 200.0, "Hold still", 1},
        {"paragraphs at ideal size", "First\nSecond", 1, std::nullopt, "First\u2026", 1},
        {"no room for text", kLong, 1, 4.0, "\u2026", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnyView text = Text::verbatim(c.text).lineLimit(c.limit);
        AnyView root = c.width ? text.frame(*c.width, std::nullopt) : text.fixedSize();
        TreeHost host(root, {390, 844});
        EXPECT_EQ(drawnText(host), c.shown);
        // Lays out the already cut string with no limit, which gives the height the limited view
        // must have. The line count checks the table's own figures.
        TextLayout expected(c.shown, Font::body(), c.width, TextAlignment::leading);
        EXPECT_EQ(expected.lineCount(), c.lines);
        Node* node = host.findText(c.text);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->frame().size.height, expected.size().height);
    }
}

TEST(TextLineLimit, ALimitSetAboveReachesEveryTextAndCanBeLifted) {
    // The limit nearest the text wins, so an inner nullopt lifts the outer 1. The stack is then
    // 19.79 + 8 + 79.16 = 106.95 high.
    TreeHost host(VStack({Text::verbatim(kLong), Text::verbatim(kLong).lineLimit(std::nullopt)})
                           .lineLimit(1)
                           .frame(200, std::nullopt),
                       {390, 844});
    // One line of the body style is 19.79 points high; the lifted one takes its four lines.
    EXPECT_EQ(host.dump(),
              "Frame 200x- (95,368.53 200x106.95)\n"
              "  VStack (96.75,368.53 196.49x106.95)\n"
              "    Text \"" + kLong + "\" (96.82,368.53 196.36x19.79)\n"
              "    Text \"" + kLong + "\" (96.75,396.32 196.49x79.16)\n");
}

TEST(TextLineLimit, AChangedLimitLaysTheTextOutAgain) {
    auto root = [](std::optional<int> limit) { return Text::verbatim(kLong).lineLimit(limit).frame(200, std::nullopt); };
    TreeHost host(root(1), {390, 844});
    EXPECT_EQ(drawnText(host), "Stand about two met\u2026");
    // Only the limit differs between the two roots, so a layout kept from the first would still
    // show one line.
    host.setRootView(root(3));
    EXPECT_EQ(drawnText(host), "Stand about two metres from the phone and keep your whole\u2026");
    EXPECT_EQ(host.findText(kLong)->frame().size.height, TextLayout("x\ny\nz", Font::body()).size().height);
}
