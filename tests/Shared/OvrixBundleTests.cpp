/*
 * Checks by address that a second thread gets the same bundle object, and that it holds
 * good-capture.json.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Shared/OvrixBundle.hpp"

TEST(OvrixBundle, IsOneBundleHoldingTheFrameworkResources) {
    const platform::Bundle* fromThread = nullptr;
    std::thread([&] { fromThread = &ovrix::ovrixBundle(); }).join();
    EXPECT_EQ(&ovrix::ovrixBundle(), fromThread);
    EXPECT_TRUE(ovrix::ovrixBundle().pathForResource("good-capture", "json"));
}
