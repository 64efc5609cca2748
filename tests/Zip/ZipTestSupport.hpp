#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/URL.hpp"
#include "Zip/Data.hpp"

namespace ovrix::test {

// A fresh directory removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovrix-zip-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    platform::URL url(const std::string& name = "") const {
        return name.empty() ? platform::URL::fileURL(path_.string(), true) : platform::URL::fileURL(*this / name);
    }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline Data bytesOf(const std::string& text) { return Data::fromString(text); }

inline Data hex(std::initializer_list<int> values) {
    Data data;
    for (int v : values) data.push_back(static_cast<std::uint8_t>(v));
    return data;
}

// Runs a shell command; its exit status and what it printed.
struct CommandResult {
    int status;
    std::string output;
};
inline CommandResult run(const std::string& command) {
    CommandResult result{-1, {}};
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The code of a typed error thrown by `body`, or none when it throws nothing or something else.
template <class Code, class Body>
std::optional<Code> errorOf(Body&& body) {
    try {
        body();
    } catch (const platform::TypedError<Code>& error) {
        return error.code();
    } catch (...) {
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace ovrix::test
