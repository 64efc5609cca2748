#pragma once

#include <string>
#include <vector>

#include "platform/foundation/URL.hpp"

namespace ovrix {

// What captures whose process has died left in a documents folder: a capture folder ("recording_"
// and a UUID) that carries the mark of a claim nobody holds (RecordingClaim), the partial archives
// packed from it (".recording_<UUID>.zip.<UUID>.partial", files only), and an empty folder still
// under the name it was being made with (".recording_<UUID>.<UUID>.new") whose lock nobody holds.
// Removal works on what was opened and locked, relative to the documents folder: what has been put
// at a name since is left. A finished archive, a folder without the mark, the folder of a capture
// that still runs (in this process or another) and anything named otherwise are never touched.
class RecordingLeftovers {
public:
    // Removes them and gives the names removed, partial archives before their folder; empty when
    // nothing was left. What cannot be read or removed is passed over (a partial archive that stays
    // does not keep its folder). It lists the folder and removes files: call it off the main thread.
    static std::vector<std::string> remove(const platform::URL& documents);
};

}  // namespace ovrix
