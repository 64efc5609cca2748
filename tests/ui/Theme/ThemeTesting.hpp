/*
 * Shared helpers for testing themes and what themed views draw. A fixture protects the
 * process-wide theme from changes made by a test, comparison functions tell whether gradients and
 * paths match or name the fields in which themes differ, and the rest pick items out of a recorded
 * display list and read their colour. The functions are inline, so several test sources of one
 * program can include the header.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <variant>

#include "platform/ui/DisplayList.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix::testing {

// A test that may change OvrixThemeConfiguration::current(): it finds it back as it was.
class CurrentThemeRestored : public ::testing::Test {
protected:
    // Runs after the test body even when an assertion has failed, so one test's theme does not
    // leak into the next.
    void TearDown() override { OvrixThemeConfiguration::setCurrent(saved_); }

private:
    // GoogleTest makes a new fixture object for each test, so this copy is taken before the test
    // body runs.
    OvrixThemeConfiguration saved_ = OvrixThemeConfiguration::current();
};

inline bool sameGradient(const platform::LinearGradient& a, const platform::LinearGradient& b) {
    // Equal stops are not enough, since the same colours may run in another direction.
    return a.gradient == b.gradient && a.startPoint == b.startPoint && a.endPoint == b.endPoint;
}

// The names of the fields in which two themes differ, in field order.
inline std::vector<std::string> differingFields(const OvrixThemeConfiguration& a, const OvrixThemeConfiguration& b) {
    std::vector<std::string> out;
    // One line per field, 27 in all. An empty result means equal themes only while each field has
    // its line here; a field added to the theme without one would differ unnoticed. Tests compare
    // the result with literal lists, so the order of these lines matters.
    if (!(a.primaryColor() == b.primaryColor())) out.push_back("primaryColor");
    if (!(a.secondaryColor() == b.secondaryColor())) out.push_back("secondaryColor");
    if (!(a.disabledColor() == b.disabledColor())) out.push_back("disabledColor");
    if (!(a.shaddowColor() == b.shaddowColor())) out.push_back("shaddowColor");
    if (!(a.borderColor() == b.borderColor())) out.push_back("borderColor");
    if (!(a.successColor() == b.successColor())) out.push_back("successColor");
    if (!(a.errorColor() == b.errorColor())) out.push_back("errorColor");
    if (!(a.primaryIconColor() == b.primaryIconColor())) out.push_back("primaryIconColor");
    if (!(a.secondaryIconColor() == b.secondaryIconColor())) out.push_back("secondaryIconColor");
    if (!(a.iconBackgroundColor() == b.iconBackgroundColor())) out.push_back("iconBackgroundColor");
    if (!(a.overlayColor() == b.overlayColor())) out.push_back("overlayColor");
    if (!(a.backgroundColor() == b.backgroundColor())) out.push_back("backgroundColor");
    if (!(a.secondaryBackgroundColor() == b.secondaryBackgroundColor())) out.push_back("secondaryBackgroundColor");
    if (!sameGradient(a.outlineGradient(), b.outlineGradient())) out.push_back("outlineGradient");
    if (!(a.titleTextColor() == b.titleTextColor())) out.push_back("titleTextColor");
    if (!(a.textColor() == b.textColor())) out.push_back("textColor");
    if (!(a.disabledTextColor() == b.disabledTextColor())) out.push_back("disabledTextColor");
    if (!(a.buttonTextColor() == b.buttonTextColor())) out.push_back("buttonTextColor");
    if (!(a.largeTitleFont() == b.largeTitleFont())) out.push_back("largeTitleFont");
    if (!(a.titleFont() == b.titleFont())) out.push_back("titleFont");
    if (!(a.secondaryTitleFont() == b.secondaryTitleFont())) out.push_back("secondaryTitleFont");
    if (!(a.tertiaryTitleFont() == b.tertiaryTitleFont())) out.push_back("tertiaryTitleFont");
    if (!(a.bodyFont() == b.bodyFont())) out.push_back("bodyFont");
    if (!(a.primaryButtonCornerRadius() == b.primaryButtonCornerRadius())) out.push_back("primaryButtonCornerRadius");
    if (!(a.smallButtonCornerRadius() == b.smallButtonCornerRadius())) out.push_back("smallButtonCornerRadius");
    if (!(a.cardCornerRadius() == b.cardCornerRadius())) out.push_back("cardCornerRadius");
    if (!(a.sheetCornerRadius() == b.sheetCornerRadius())) out.push_back("sheetCornerRadius");
    return out;
}

// The recorded items of one kind, in drawing order.
inline std::vector<const platform::DisplayItem*> itemsOf(const platform::DisplayList& list, platform::DisplayItem::Kind kind) {
    // The pointers lead into `list` itself, so they are valid only while that list lives
    // unchanged.
    std::vector<const platform::DisplayItem*> out;
    for (const auto& item : list.items()) {
        if (item.kind == kind) out.push_back(&item);
    }
    return out;
}

// The same outline, point for point within a rounding error.
inline bool samePath(const platform::Path& a, const platform::Path& b) {
    // Sizes come first, because the loop indexes both paths with one counter.
    if (a.elements().size() != b.elements().size()) return false;
    for (std::size_t i = 0; i < a.elements().size(); ++i) {
        const auto& x = a.elements()[i];
        const auto& y = b.elements()[i];
        if (x.kind != y.kind) return false;
        // Three points are compared whatever the element's kind, so all three slots have to match.
        for (int k = 0; k < 3; ++k) {
            if (std::abs(x.points[k].x - y.points[k].x) > 1e-9 || std::abs(x.points[k].y - y.points[k].y) > 1e-9) return false;
        }
    }
    return true;
}

// The plain colour an item paints with (fills, texts, template tints, shadows).
inline platform::Color colorOf(const platform::DisplayItem* item) {
    // A null item and a paint of another type both end in the colour of four -1 values, which
    // equals no colour with components from 0 to 1. The caller's comparison then fails without a
    // null pointer being followed.
    const auto* color = item ? std::get_if<platform::Color>(&item->paint) : nullptr;
    return color ? *color : platform::Color{-1, -1, -1, -1};
}

}  // namespace ovrix::testing
