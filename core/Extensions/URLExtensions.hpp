#pragma once

#include <cstdint>
#include <optional>

#include "platform/foundation/URL.hpp"

namespace ovrix {

// True when the URL names a directory that can be reached; false for anything else. Errors of the
// file system (a missing item included) are thrown as they come.
bool isDirectoryAndReachable(const platform::URL& url);

// The allocated size in bytes of the items in the directory: its direct entries, or with
// `includingSubfolders` every item at any depth, folders included. No value when the URL is not a
// reachable directory. Errors of the file system are thrown.
std::optional<std::int64_t> directoryTotalAllocatedSize(const platform::URL& url, bool includingSubfolders = false);

}  // namespace ovrix
