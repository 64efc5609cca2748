#pragma once

#include <dirent.h>

namespace ovrix::testing {

// How many descriptors the process has open, read without allocating through `new`.
inline int openDescriptorCount() {
    DIR* listing = ::opendir("/proc/self/fd");
    if (listing == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(listing)) count += entry->d_name[0] != '.';
    ::closedir(listing);
    return count - 1;  // the listing's own
}

}  // namespace ovrix::testing
