#include "platform/foundation/Error.hpp"

#include <gtest/gtest.h>

namespace {
enum class SampleError { first, second };
std::string_view describe(SampleError e) { return e == SampleError::first ? "first" : "second"; }
enum class BareError { only = 7 };
}  // namespace

TEST(Error, TypedErrorCarriesCodeAndNamedMessage) {
    try {
        platform::raise(SampleError::second, "while reading x");
        FAIL();
    } catch (const platform::TypedError<SampleError>& e) {
        EXPECT_EQ(e.code(), SampleError::second);
        EXPECT_STREQ(e.what(), "second: while reading x");
        EXPECT_EQ(e.detail(), "while reading x");
    }
}

TEST(Error, CaseWithoutNameFallsBackToNumber) {
    platform::TypedError<BareError> e(BareError::only);
    EXPECT_STREQ(e.what(), "error 7");
    const platform::Error& base = e;
    EXPECT_EQ(base.message(), "error 7");
}
