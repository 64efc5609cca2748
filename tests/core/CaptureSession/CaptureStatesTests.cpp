/*
 * Pins the text forms and the order of the session states and the OvrixState cases, and the code
 * and name carried by a thrown CaptureError. The enum tests parse text into cases and compare
 * whole lists, so renaming, adding or reordering a case shows up here. The error test throws
 * through platform::raise and reads code and name back from the typed wrapper it catches.
 */
#include <gtest/gtest.h>

#include <utility>

#include "core/CaptureSession/CaptureError.hpp"
#include "core/CaptureSession/CaptureSessionState.hpp"
#include "core/StateManagers/OvrixState.hpp"

using namespace ovrix;
using S = CaptureSessionState;

TEST(CaptureSessionState, RawValuesAreTheCaseNamesAndParseCaseSensitively) {
    EXPECT_EQ(captureSessionStateFromRawValue("leveling"), S::leveling);
    EXPECT_EQ(captureSessionStateFromRawValue("Leveling"), std::nullopt);
    EXPECT_EQ(captureSessionStateFromRawValue(""), std::nullopt);
    // Round trip over the whole list, so a state added to it is covered without editing this test.
    for (S state : allCaptureSessionStates()) EXPECT_EQ(captureSessionStateFromRawValue(rawValue(state)), state);
}

TEST(CaptureSessionState, InitialListIsAFreshQueueOfAllSeven) {
    auto first = captureSessionInitialList();
    const auto second = captureSessionInitialList();
    EXPECT_EQ(first, (std::vector<S>{S::idle, S::leveling, S::positioning, S::posing, S::recording, S::processing,
                                     S::finished}));
    // Emptying one list must leave the other at seven, so a caller may use up its own list.
    first.clear();
    EXPECT_EQ(second.size(), 7u);
    EXPECT_EQ(captureSessionInitialList(), second);
}

TEST(OvrixState, CasesInOrderAndRawValues) {
    EXPECT_EQ(allOvrixStates(), (std::vector<OvrixState>{OvrixState::idle, OvrixState::running, OvrixState::finished}));
    EXPECT_EQ(ovrixStateFromRawValue("running"), OvrixState::running);
    EXPECT_EQ(ovrixStateFromRawValue("Running"), std::nullopt);
}

// Thrown, each case is caught as itself and named by its case name.
TEST(CaptureError, ThrownCasesKeepTheirCodeAndName) {
    for (const auto& [code, name] : {std::pair{CaptureError::unsupportedDevice, "unsupportedDevice"},
                                     std::pair{CaptureError::invalidDocumentDirectory, "invalidDocumentDirectory"},
                                     std::pair{CaptureError::invalidRecording, "invalidRecording"}}) {
        try {
            platform::raise(code);
        } catch (const platform::TypedError<CaptureError>& error) {
            EXPECT_EQ(error.code(), code) << name;
            // EXPECT_STREQ compares the characters, since two equal C strings need not share an
            // address.
            EXPECT_STREQ(error.what(), name);
        }
    }
}
