/*
 * Helpers for ZIP tests that build archives and byte strings in memory, keep files in a throwaway
 * directory and run shell commands. archiveOf makes a complete archive, after which centralStart
 * finds its central directory and put16 and put32 overwrite single fields in it. outcomeOf and
 * describeError turn errors into strings of the same form, so a test can compare what was thrown
 * with what it expects.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/URL.hpp"
#include "Zip/Archive.hpp"
#include "Zip/Data.hpp"

namespace ovrix::test {

// A fresh directory removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the chosen name over the X's in place, hence the mutable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "ovrix-zip-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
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
    // The temporary stream closes at the end of the statement, so the content is written out
    // before the function returns.
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline Data bytesOf(const std::string& text) { return Data::fromString(text); }

inline Data hex(std::initializer_list<int> values) {
    Data data;
    // Ints are accepted so that byte literals need no cast; each keeps its low eight bits.
    for (int v : values) data.push_back(static_cast<std::uint8_t>(v));
    return data;
}

// One item of an archive built in memory by `archiveOf`.
struct Item {
    std::string name;
    Entry::EntryType type;
    std::string content;
    std::uint16_t mode;
    CompressionMethod method = CompressionMethod::none;
};

inline Data archiveOf(const std::vector<Item>& items) {
    auto archive = Archive::make(Data(), Archive::AccessMode::create);
    for (const Item& item : items) {
        const Data content = bytesOf(item.content);
        // The fixed date keeps the current time out of the bytes. The content is captured by
        // value, and the provider serves whatever range addEntry asks for.
        archive->addEntry(item.name, item.type, static_cast<std::int64_t>(content.size()),
                          platform::Date::fromTimeIntervalSince1970(1600000000), item.mode, item.method,
                          defaultWriteChunkSize, nullptr, [content](std::int64_t position, std::int64_t count) {
                              return Data(content.begin() + position, content.begin() + position + count);
                          });
    }
    return *archive->data();
}

// Offsets of the first entry's records in an archive made by `archiveOf`.
inline std::size_t centralStart(const Data& bytes) {
    // The end record is the last 22 bytes, as archiveOf sets no comment, and holds the central
    // directory's offset at 16. In a 122-byte archive that is read at 116.
    return bytes.scanValue<std::uint32_t>(bytes.size() - 22 + 16);
}

// Little-endian, as ZIP stores numbers: 0x1234 becomes 34 12. The bytes must already exist, for
// nothing is appended.
inline void put16(Data& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
inline void put32(Data& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// What unzipping threw, as "Type:case", or "ok".
inline std::string outcomeOf(const std::function<void()>& body) {
    // The first matching handler wins, so the general std::exception comes last. Anything not
    // derived from these types passes through to the caller.
    try {
        body();
        return "ok";
    } catch (const platform::TypedError<platform::FileErrorCode>& e) {
        return "FileError:" + std::string(platform::describe(e.code()));
    } catch (const platform::TypedError<ArchiveError>& e) {
        return "ArchiveError:" + std::string(describe(e.code()));
    } catch (const platform::TypedError<CompressionError>& e) {
        return "CompressionError:" + std::string(describe(e.code()));
    } catch (const platform::TypedError<DataError>& e) {
        return "DataError:" + std::string(describe(e.code()));
    } catch (const std::exception& e) {
        return std::string("other:") + e.what();
    }
}

inline std::string describeError(ArchiveError e) { return "ArchiveError:" + std::string(describe(e)); }
inline std::string describeError(platform::FileErrorCode e) {
    return "FileError:" + std::string(platform::describe(e));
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
    // -1 means that the command could not be started or did not exit by itself, for example
    // because a signal ended it.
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
