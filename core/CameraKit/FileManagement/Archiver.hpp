#pragma once

#include <memory>
#include <string>

#include "platform/foundation/URL.hpp"

namespace ovrix {

// A packing under way. get() waits for it and gives the archive's URL or throws its error on the
// waiting thread; the error is handed over whole, so the packing thread keeps no share of it. Both
// are taken out of the task: get() is called once.
class ArchiveTask {
public:
    platform::URL get() const;
    bool isDone() const;

    struct State;
    explicit ArchiveTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
    std::shared_ptr<State> state_;
};

// Packs a folder into a ZIP archive of stored entries beside it, on the background pool.
class Archiver {
public:
    // Packs `directory` into `<parent>/<name>.zip` and gives that URL. Entries are named by their
    // path inside the folder, in sorted order; the folder itself gets none and is left unchanged.
    // The archive is written under a temporary name in the same folder, readable by its owner only
    // from its creation on, and renamed once complete, so a partial archive never stands at the final
    // name; a failed one is removed. Fails, as the ZIP front end does, with fileReadNoSuchFile when
    // the folder does not exist (tested first), fileWriteFileExists when something stands at the
    // destination, or the archive code's error; an archive that cannot be written (a full disk, a
    // file-size limit) fails with the system's reason and the archive's path.
    ArchiveTask archive(const platform::URL& directory, const std::string& name) const;
    // Where archive() puts the archive of `directory`: `<parent>/<name>.zip`.
    static platform::URL destination(const platform::URL& directory, const std::string& name);
};

}  // namespace ovrix
