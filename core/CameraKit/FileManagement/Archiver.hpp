#pragma once

#include <string>

#include "platform/dispatch/Task.hpp"
#include "platform/foundation/URL.hpp"

namespace ovrix {

// Packs a folder into a ZIP archive of stored entries beside it, on the background pool.
class Archiver {
public:
    // Packs `directory` into `<parent>/<name>.zip` and gives that URL. Entries are named by their
    // path inside the folder, in sorted order; the folder itself gets none and is left unchanged.
    // The archive is written under a temporary name in the same folder and renamed once complete
    // (readable by its owner only), so a partial archive never stands at the final name; a failed
    // one is removed. Fails, as the ZIP front end does, with fileReadNoSuchFile when the folder does
    // not exist (tested first), fileWriteFileExists when something stands at the destination, or
    // the archive code's error.
    platform::Task<platform::URL> archive(const platform::URL& directory, const std::string& name) const;
};

}  // namespace ovrix
