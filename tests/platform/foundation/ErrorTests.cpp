#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileError.hpp"

#include <gtest/gtest.h>

#include <cerrno>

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
        // A caller compares the error with a case directly.
        EXPECT_TRUE(e == SampleError::second);
        EXPECT_FALSE(e == SampleError::first);
    }
}

TEST(Error, CaseWithoutNameFallsBackToNumber) {
    platform::TypedError<BareError> e(BareError::only);
    EXPECT_STREQ(e.what(), "error 7");
    const platform::Error& base = e;
    EXPECT_EQ(base.message(), "error 7");
}

// A file error from a system call is worded as the system words it, as a PosixError is, whatever
// the case: one cause reads one way wherever it is printed ("File too large", never "file too large").
TEST(Error, AFileErrorFromTheSystemIsWordedAsTheSystemWordsIt) {
    struct Case {
        int systemError;
        const char* message;
    };
    const Case cases[] = {
        {EFBIG, "File too large: /d/pose_metadata.json"},
        {EOVERFLOW, "Value too large for defined data type: /d/pose_metadata.json"},
        {ENOENT, "No such file or directory: /d/pose_metadata.json"},
        {EACCES, "Permission denied: /d/pose_metadata.json"},
    };
    for (const auto& c : cases) {
        try {
            platform::throwFileSystemError(c.systemError, "/d/pose_metadata.json", platform::FileAccess::write);
            ADD_FAILURE() << "nothing thrown";
        } catch (const platform::Error& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(platform::PosixError(c.systemError, "/d/pose_metadata.json").message(), c.message);
        }
    }
    // Of our own finding, the case words it.
    EXPECT_STREQ(platform::FileError(platform::FileErrorCode::fileReadTooLarge, "/d/x").what(), "file too large: /d/x");
}
