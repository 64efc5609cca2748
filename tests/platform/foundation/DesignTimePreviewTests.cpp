/*
 * Checks when the design-time preview mode counts as on, given an environment variable and an
 * override set in code. Both outlast a single call, so the one test works in a fixed order: first
 * the notice on stderr, then a table of variable and override pairs, and last a reset of both.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DesignTimePreview.hpp"

using platform::DesignTimePreview;

namespace {

const char* const kVariable = "OVRIX_DESIGN_TIME_PREVIEW";

// An empty optional removes the variable, while an empty string leaves it set with no text; the
// table tries both.
void setVariable(std::optional<const char*> value) {
    if (value) {
        ::setenv(kVariable, *value, 1);
    } else {
        ::unsetenv(kVariable);
    }
}

}  // namespace

TEST(DesignTimePreview, FollowsTheProjectsVariableUnlessSetInCodeAndSaysSoOnce) {
    // The line comes with the first call that finds the mode on, and only then.
    setVariable(std::nullopt);
    ::setenv("XCODE_RUNNING_FOR_PREVIEWS", "1", 1);  // another tool's variable switches nothing
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DesignTimePreview::isOn());
    DesignTimePreview::setOverride(true);
    EXPECT_TRUE(DesignTimePreview::isOn());
    EXPECT_TRUE(DesignTimePreview::isOn());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Design-time preview mode: no camera, speech or usage events\n");
    ::unsetenv("XCODE_RUNNING_FOR_PREVIEWS");

    struct Case {
        std::optional<const char*> variable;
        std::optional<bool> override;
        bool on;
    };
    // Of the texts tried only "1" turns the mode on; " 1" and "true" do not. An override wins both
    // ways: "1" with false is off, "0" with true is on.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, false}, {"1", std::nullopt, true},  {"0", std::nullopt, false},
        {"true", std::nullopt, false},       {" 1", std::nullopt, false}, {"", std::nullopt, false},
        {std::nullopt, true, true},          {"1", false, false},         {"0", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable.value_or("(unset)")) + ", set in code: " +
                     (c.override ? (*c.override ? "on" : "off") : "no"));
        setVariable(c.variable);
        DesignTimePreview::setOverride(c.override);
        EXPECT_EQ(DesignTimePreview::isOn(), c.on);
    }
    DesignTimePreview::setOverride(std::nullopt);
    setVariable(std::nullopt);
}
