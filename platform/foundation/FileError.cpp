/*
 * Turns errno values into the framework's two file exceptions and builds their messages.
 * throwFileSystemError picks the class: an errno with a matching case becomes a FileError that
 * also keeps the number, and the rest become a PosixError. Both messages put the system's
 * description first and the path last, and systemReason later recovers the description without the
 * path.
 */
#include "platform/foundation/FileError.hpp"

#include <cerrno>
#include <cstring>

namespace platform {

std::string_view describe(FileErrorCode code) {
    switch (code) {
        case FileErrorCode::fileReadNoSuchFile: return "no such file";
        case FileErrorCode::fileWriteFileExists: return "file exists";
        case FileErrorCode::fileReadInvalidFileName: return "invalid file name";
        case FileErrorCode::fileReadNoPermission: return "no permission to read";
        case FileErrorCode::fileReadTooLarge: return "file too large";
        case FileErrorCode::fileWriteNoPermission: return "no permission to write";
    }
    return "file error";
}

namespace {

// The system's own words when a system call failed ("File too large", as every other program and
// PosixError say it), else the case's; then the path.
std::string fileErrorMessage(FileErrorCode code, const std::string& path, int systemError) {
    // A systemError of 0 means no system call was behind the failure; then, or when the C library
    // has no text for the number, the case's own words are used.
    const char* system = systemError > 0 ? strerrordesc_np(systemError) : nullptr;
    std::string text = system ? system : std::string(describe(code));
    if (!path.empty()) text += ": " + path;
    return text;
}

}  // namespace

// The base is initialised before the members, so it copies `path` as its detail and into the
// message before path_ takes the string by move.
FileError::FileError(FileErrorCode code, std::string path, int systemError)
    : TypedError<FileErrorCode>(code, path, fileErrorMessage(code, path, systemError)), path_(std::move(path)),
      systemError_(systemError) {}

namespace {

// Replaces numbers the C library cannot name, and 0 or negatives, with EPERM, so a PosixError's
// code() is a real errno: -1 becomes EPERM, ENOENT stays.
int knownErrno(int value) {
    return value > 0 && strerrorname_np(value) != nullptr ? value : EPERM;
}

std::string posixMessage(int code, const std::string& path) {
    std::string text = strerrordesc_np(code) ? strerrordesc_np(code) : "error";
    if (!path.empty()) text += ": " + path;
    return text;
}

}  // namespace

PosixError::PosixError(int errnoValue, std::string path)
    : Error(posixMessage(knownErrno(errnoValue), path)), code_(knownErrno(errnoValue)),
      path_(std::move(path)) {}

std::string systemReason(const Error& error) {
    int code = 0;
    if (const auto* posix = dynamic_cast<const PosixError*>(&error)) code = posix->code();
    if (const auto* file = dynamic_cast<const FileError*>(&error)) code = file->systemError();
    // A FileError built without an errno leaves code at 0 and so answers with its whole message,
    // path included.
    if (code > 0 && strerrordesc_np(code)) return strerrordesc_np(code);
    return error.what();
}

void throwFileSystemError(int errnoValue, const std::string& path, FileAccess access) {
    switch (errnoValue) {
        case ENOENT:
            throw FileError(FileErrorCode::fileReadNoSuchFile, path, errnoValue);
        case EEXIST:
            throw FileError(FileErrorCode::fileWriteFileExists, path, errnoValue);
        case EACCES:
        case EPERM:
            // `access` matters for these two errnos alone; the other cases ignore it.
            throw FileError(access == FileAccess::read ? FileErrorCode::fileReadNoPermission
                                                       : FileErrorCode::fileWriteNoPermission,
                            path, errnoValue);
        case ENAMETOOLONG:
        case EILSEQ:
            throw FileError(FileErrorCode::fileReadInvalidFileName, path, errnoValue);
        case EFBIG:
        case EOVERFLOW:
            throw FileError(FileErrorCode::fileReadTooLarge, path, errnoValue);
        default:
            throw PosixError(errnoValue, path);
    }
}

void throwFileSystemError(const std::error_code& error, const std::string& path, FileAccess access) {
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
        // This call does not return, so EIO below is reached only for categories whose values are
        // not errnos.
        throwFileSystemError(error.value(), path, access);
    }
    throw PosixError(EIO, path);
}

}  // namespace platform
