#include "core/CameraKit/FileManagement/RecordingClaim.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/foundation/FileError.hpp"

namespace ovrix {
namespace {

constexpr const char* markName = "user.ovrix.capture";
constexpr char markValue[] = "OvrixKit";

int openFolder(const std::string& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool isMarked(int descriptor) {
    char value[sizeof markValue] = {};
    const ssize_t size = ::fgetxattr(descriptor, markName, value, sizeof value);
    return size == static_cast<ssize_t>(std::strlen(markValue)) && std::memcmp(value, markValue, static_cast<std::size_t>(size)) == 0;
}

}  // namespace

RecordingClaim RecordingClaim::claim(const std::string& folder) {
    const int descriptor = openFolder(folder);
    if (descriptor < 0) throw platform::PosixError(errno, folder);
    RecordingClaim claimed(descriptor);
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) throw platform::PosixError(errno, folder);
    // Locked before it is marked: a marked folder whose capture still runs is never free to take.
    (void)::fsetxattr(descriptor, markName, markValue, std::strlen(markValue), 0);
    return claimed;
}

std::optional<RecordingClaim> RecordingClaim::takeOver(const std::string& folder) {
    const int descriptor = openFolder(folder);
    if (descriptor < 0) return std::nullopt;
    RecordingClaim claimed(descriptor);
    if (!isMarked(descriptor) || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    return claimed;
}

RecordingClaim::RecordingClaim(RecordingClaim&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

RecordingClaim& RecordingClaim::operator=(RecordingClaim&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

RecordingClaim::~RecordingClaim() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace ovrix
