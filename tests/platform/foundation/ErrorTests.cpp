#include "platform/foundation/Error.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "platform/foundation/FileError.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <functional>
#include <new>
#include <system_error>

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

// No file descriptor left is running out, as no memory is, whichever error carries the errno; its
// reason is the system's words, without the path that happened to be opened. Any other errno is a
// verdict on the file.
TEST(Error, RunningOutOfDescriptorsIsRunningOut) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        bool exhaustion;
        const char* reason;
    };
    const Case cases[] = {
        {"PosixError EMFILE", [] { throw platform::PosixError(EMFILE, "/r/Icons"); }, true, "Too many open files"},
        {"PosixError ENFILE", [] { throw platform::PosixError(ENFILE, "/r/Icons"); }, true,
         "Too many open files in system"},
        {"thrown for a path", [] { platform::throwFileSystemError(EMFILE, "/r/chime.caf"); }, true, "Too many open files"},
        {"FileError", [] { throw platform::FileError(platform::FileErrorCode::fileReadNoSuchFile, "/r/x", EMFILE); },
         true, "Too many open files"},
        {"std::system_error", [] { throw std::system_error(EMFILE, std::generic_category(), "no pipe"); }, true,
         "Too many open files"},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, true, "out of memory"},
        {"no such file", [] { platform::throwFileSystemError(ENOENT, "/r/chime.caf"); }, false,
         "No such file or directory: /r/chime.caf"},
        {"busy", [] { throw platform::PosixError(EBUSY, "/r/x"); }, false, "Device or resource busy: /r/x"},
        {"another system_error", [] { throw std::system_error(EAGAIN, std::generic_category(), "no thread"); }, false,
         "no thread: Resource temporarily unavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::exception_ptr thrown;
        try {
            c.raise();
        } catch (...) {
            thrown = std::current_exception();
        }
        ASSERT_TRUE(thrown);
        EXPECT_EQ(platform::isExhaustion(thrown), c.exhaustion);
        EXPECT_EQ(platform::reasonOf(thrown), c.reason);
    }
}
