#pragma once

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Export.hpp"

#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// The platform's file-error codes that callers tell apart. Other failures of the file system are
// thrown as PosixError.
enum class FileErrorCode {
    fileReadNoSuchFile,
    fileWriteFileExists,
    fileReadInvalidFileName,
    fileReadNoPermission,
    fileReadTooLarge,
    fileWriteNoPermission,
};

OVRIX_API std::string_view describe(FileErrorCode code);

// A file error always names the path it is about, and the errno the system answered with when it
// came from a system call (0 otherwise). Its message is then worded as the system words it
// ("File too large: PATH"), else by its case ("file too large: PATH").
class OVRIX_API FileError : public TypedError<FileErrorCode> {
public:
    FileError(FileErrorCode code, std::string path, int systemError = 0);
    const std::string& path() const noexcept { return path_; }
    int systemError() const noexcept { return systemError_; }

private:
    std::string path_;
    int systemError_;
};

// An error of the operating system: the errno value and the path it concerns (empty when none).
// A number the system does not know becomes EPERM (1).
class OVRIX_API PosixError : public Error {
public:
    PosixError(int errnoValue, std::string path);
    int code() const noexcept { return code_; }
    const std::string& path() const noexcept { return path_; }

private:
    int code_;
    std::string path_;
};

// What the system said of a failed file operation, in its own words ("File too large"), without the
// path; the error's message when no system call failed.
OVRIX_API std::string systemReason(const Error& error);

enum class FileAccess { read, write };

// Throws the error that a failed file-system call with this errno means for `path`: the file-error
// codes above where one fits, otherwise a PosixError.
[[noreturn]] OVRIX_API void throwFileSystemError(int errnoValue, const std::string& path,
                                                 FileAccess access = FileAccess::read);
[[noreturn]] OVRIX_API void throwFileSystemError(const std::error_code& error, const std::string& path,
                                                 FileAccess access = FileAccess::read);

}  // namespace platform
