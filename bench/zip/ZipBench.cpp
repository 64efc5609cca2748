// Zipping a capture-like folder with stored entries, extracting it, and CRC-32 throughput, each next to
// its floor (reading, checksumming and writing each file once; a plain copy of the folder; zlib's crc32
// called directly). bench/zip/compare.py runs the
// same data through Info-ZIP for the comparison.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "Zip/Data.hpp"
#include "Zip/FileManager.hpp"

namespace {

namespace fs = std::filesystem;
using ovrix::Data;

// A folder like a capture's: camera.json, `frames` frames of about 200 KB that do not compress,
// pose_metadata.json. Removed at exit; ZIP_BENCH_DATA names a folder to use instead (the comparison
// script's), whatever the number of frames.
class CaptureFolder {
public:
    explicit CaptureFolder(int frames)
        : root_(fs::temp_directory_path() /
                ("ovrix-zip-bench-" + std::to_string(getpid()) + "-" + std::to_string(frames))) {
        fs::create_directories(root_ / "recording");
        if (std::getenv("ZIP_BENCH_DATA")) return;
        std::mt19937 generator(42);
        const auto write = [&](const std::string& name, std::size_t size) {
            std::string bytes(size, '\0');
            for (auto& b : bytes) b = static_cast<char>(generator());
            std::ofstream(root_ / "recording" / name, std::ios::binary) << bytes;
        };
        write("camera.json", 2000);
        for (int i = 0; i < frames; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%06d.jpeg", i);
            write(name, 190000 + static_cast<std::size_t>(generator() % 20000));
        }
        write("pose_metadata.json", 300000);
    }
    ~CaptureFolder() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    CaptureFolder(const CaptureFolder&) = delete;
    CaptureFolder& operator=(const CaptureFolder&) = delete;

    fs::path recording() const {
        if (const char* given = std::getenv("ZIP_BENCH_DATA")) return fs::path(given);
        return root_ / "recording";
    }
    fs::path scratch(const std::string& name) const { return root_ / name; }

private:
    fs::path root_;
};

// Made on first use, each kept (and removed at exit) like any other static.
const CaptureFolder& captureFolder(int frames = 300) {
    static std::map<int, std::unique_ptr<CaptureFolder>> folders;
    auto& folder = folders[frames];
    if (!folder) folder = std::make_unique<CaptureFolder>(frames);
    return *folder;
}

void BM_ZipItemStored(benchmark::State& state) {
    const CaptureFolder& folder = captureFolder(static_cast<int>(state.range(0)));
    const fs::path archive = folder.scratch("bench.zip");
    for (auto _ : state) {
        fs::remove(archive);
        ovrix::FileManager::zipItem(platform::URL::fileURL(folder.recording().string()),
                                    platform::URL::fileURL(archive.string()), false);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fs::file_size(archive)));
    fs::remove(archive);
}
BENCHMARK(BM_ZipItemStored)->Arg(180)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for packing: each file of the folder read once, its CRC-32 taken and its bytes written
// once, one after another into one file, in 1 MiB blocks.
void BM_ReadCRCWriteFloor(benchmark::State& state) {
    const CaptureFolder& folder = captureFolder(static_cast<int>(state.range(0)));
    const fs::path output = folder.scratch("floor.bin");
    std::vector<std::uint8_t> buffer(1 << 20);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        fs::remove(output);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        bytes = 0;
        for (const auto& item : fs::directory_iterator(folder.recording())) {
            const int in = ::open(item.path().c_str(), O_RDONLY | O_CLOEXEC);
            uLong checksum = 0;
            ssize_t got;
            while ((got = ::read(in, buffer.data(), buffer.size())) > 0) {
                checksum = crc32(checksum, buffer.data(), static_cast<uInt>(got));
                if (::write(out, buffer.data(), static_cast<std::size_t>(got)) != got) state.SkipWithError("write");
                bytes += got;
            }
            ::close(in);
            benchmark::DoNotOptimize(checksum);
        }
        ::close(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    fs::remove(output);
}
BENCHMARK(BM_ReadCRCWriteFloor)->Arg(180)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyFolder(benchmark::State& state) {
    const fs::path copy = captureFolder().scratch("copy");
    for (auto _ : state) {
        fs::remove_all(copy);
        fs::copy(captureFolder().recording(), copy, fs::copy_options::recursive);
    }
    fs::remove_all(copy);
}
BENCHMARK(BM_CopyFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnzipItem(benchmark::State& state) {
    const fs::path archive = captureFolder().scratch("unzip-source.zip");
    fs::remove(archive);
    ovrix::FileManager::zipItem(platform::URL::fileURL(captureFolder().recording().string()),
                                platform::URL::fileURL(archive.string()), false);
    const fs::path out = captureFolder().scratch("unzipped");
    for (auto _ : state) {
        fs::remove_all(out);
        ovrix::FileManager::unzipItem(platform::URL::fileURL(archive.string()), platform::URL::fileURL(out.string()));
    }
    fs::remove_all(out);
    fs::remove(archive);
}
BENCHMARK(BM_UnzipItem)->Unit(benchmark::kMillisecond)->UseRealTime();

const Data& crcInput() {
    static const Data data = [] {
        Data d(64 << 20);
        std::mt19937 generator(7);
        for (auto& b : d) b = static_cast<std::uint8_t>(generator());
        return d;
    }();
    return data;
}

// In the archive's 16 KB chunks, chained as the writers chain them.
void BM_CRC32(benchmark::State& state) {
    const Data& data = crcInput();
    for (auto _ : state) {
        std::uint32_t checksum = 0;
        for (std::size_t at = 0; at < data.size(); at += 16384) {
            checksum = Data::crc32(std::span<const std::uint8_t>(data.data() + at, 16384), checksum);
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_CRC32)->Unit(benchmark::kMillisecond);

void BM_ZlibCRC32(benchmark::State& state) {
    const Data& data = crcInput();
    for (auto _ : state) {
        uLong checksum = crc32(0, nullptr, 0);
        for (std::size_t at = 0; at < data.size(); at += 16384) checksum = crc32(checksum, data.data() + at, 16384);
        benchmark::DoNotOptimize(checksum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ZlibCRC32)->Unit(benchmark::kMillisecond);

// Opening an archive whose end record sits behind a long comment-free tail of other bytes: the search
// for the end record reads the tail in blocks.
void BM_OpenArchiveEndSearch(benchmark::State& state) {
    const fs::path file = captureFolder().scratch("no-archive.bin");
    {
        std::ofstream out(file, std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 16; ++i) out << block;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ovrix::Archive::make(platform::URL::fileURL(file.string()), ovrix::Archive::AccessMode::read));
    }
    fs::remove(file);
}
BENCHMARK(BM_OpenArchiveEndSearch)->Unit(benchmark::kMillisecond);

}  // namespace
