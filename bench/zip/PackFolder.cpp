// Packs one folder into a new archive of stored entries, as a capture is packed: for timing the whole
// process next to `zip -0 -r`.
//   bench_zip_pack FOLDER ARCHIVE
#include <cstdio>
#include <exception>

#include "Zip/FileManager.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER ARCHIVE\n", argv[0]);
        return 2;
    }
    try {
        ovrix::FileManager::zipItem(platform::URL::fileURL(argv[1]), platform::URL::fileURL(argv[2]), true);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
