#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "core/CameraKit/FileManagement/CameraInfo.hpp"
#include "core/CameraKit/Posing/Detection/PoseMetadata.hpp"
#include "platform/graphics/JpegCodec.hpp"

namespace ovrix::testing {

inline std::string shell(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
    return out;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The archive of a whole capture opens with common tools and holds what the capture wrote: the
// camera description first, the frames, the pose metadata last (sorted by name), the metadata naming
// exactly the frames present, about every second frame of the 12-second recording, each frame a
// mirrored 720 × 1280 JPEG with EXIF. It is unpacked into `scratch`.
inline void expectArchiveOpensAndAgrees(const std::string& zip, const std::filesystem::path& scratch) {
    const std::string listing = shell("unzip -Z1 '" + zip + "'");
    std::vector<std::string> entries;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) entries.push_back(line);
    ASSERT_GT(entries.size(), 10u) << listing;
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
    EXPECT_EQ(entries.front(), "camera.json");
    EXPECT_EQ(entries.back(), "pose_metadata.json");
    EXPECT_NE(shell("unzip -tq '" + zip + "'").find("No errors detected"), std::string::npos);

    shell("unzip -q '" + zip + "' -d '" + scratch.string() + "'");
    const auto info = CameraInfo::decode(readFile(scratch / "camera.json"));
    ASSERT_EQ(info.cameras.size(), 1u);
    EXPECT_EQ(info.cameras[0].size.width, 720);
    EXPECT_EQ(info.cameras[0].size.height, 1280);

    const auto records = decodePoseMetadata(readFile(scratch / "pose_metadata.json"));
    std::set<std::string> frames(entries.begin() + 1, entries.end() - 1);
    std::set<std::string> named;
    for (const auto& record : records) named.insert(record.filename);
    EXPECT_EQ(named, frames) << "the metadata names exactly the frames present";
    EXPECT_GT(frames.size(), 150u);
    EXPECT_LT(frames.size(), 200u);
    for (const auto& name : {*frames.begin(), *frames.rbegin()}) {
        const auto bytes = readFile(scratch / name);
        const std::span<const std::uint8_t> jpeg(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const auto metadata = platform::JpegCodec::readMetadata(jpeg);
        EXPECT_EQ(metadata.orientation, platform::ImageOrientation::upMirrored) << name;
        EXPECT_TRUE(metadata.exif) << name;
        const auto image = platform::JpegCodec::decode(jpeg);
        EXPECT_EQ(image.pixelWidth(), 720);
        EXPECT_EQ(image.pixelHeight(), 1280);
    }
}

}  // namespace ovrix::testing
