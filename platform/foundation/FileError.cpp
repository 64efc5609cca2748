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

FileError::FileError(FileErrorCode code, std::string path)
    : TypedError<FileErrorCode>(code, path), path_(std::move(path)) {}

namespace {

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

void throwFileSystemError(int errnoValue, const std::string& path, FileAccess access) {
    switch (errnoValue) {
        case ENOENT:
            throw FileError(FileErrorCode::fileReadNoSuchFile, path);
        case EEXIST:
            throw FileError(FileErrorCode::fileWriteFileExists, path);
        case EACCES:
        case EPERM:
            throw FileError(access == FileAccess::read ? FileErrorCode::fileReadNoPermission
                                                       : FileErrorCode::fileWriteNoPermission,
                            path);
        case ENAMETOOLONG:
        case EILSEQ:
            throw FileError(FileErrorCode::fileReadInvalidFileName, path);
        case EFBIG:
        case EOVERFLOW:
            throw FileError(FileErrorCode::fileReadTooLarge, path);
        default:
            throw PosixError(errnoValue, path);
    }
}

void throwFileSystemError(const std::error_code& error, const std::string& path, FileAccess access) {
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
        throwFileSystemError(error.value(), path, access);
    }
    throw PosixError(EIO, path);
}

}  // namespace platform
