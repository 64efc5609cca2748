#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "Zip/CompressionError.hpp"
#include "Zip/RawValue.hpp"

namespace ovrix {

// The value of the ZIP method field.
enum class CompressionMethod : std::uint16_t { none = 0, deflate = 8 };

template <>
inline std::optional<CompressionMethod> fromRawValue<CompressionMethod>(std::uint16_t raw) noexcept {
    if (raw == 0) return CompressionMethod::none;
    if (raw == 8) return CompressionMethod::deflate;
    return std::nullopt;
}

// A streaming raw-DEFLATE coder (RFC 1951, no zlib header or trailer) in the shape the archive's
// compression loop drives: the caller points `srcPtr`/`srcSize` at input and `dstPtr`/`dstSize` at free
// output space, and each `process` call consumes and produces as much as it can.
class CompressionStream {
public:
    enum class Operation { encode = 0, decode = 1 };
    enum class Status { ok = 0, end = 1, error = -1 };

    explicit CompressionStream(Operation operation);
    ~CompressionStream();
    CompressionStream(const CompressionStream&) = delete;
    CompressionStream& operator=(const CompressionStream&) = delete;

    // What setting the stream up answered; a stream that answered `error` must not be processed.
    Status initStatus() const noexcept { return initStatus_; }
    Status process(bool finalize);

    std::uint8_t* dstPtr = nullptr;
    std::size_t dstSize = 0;
    const std::uint8_t* srcPtr = nullptr;
    std::size_t srcSize = 0;

private:
    struct State;
    Operation operation_;
    Status initStatus_;
    std::unique_ptr<State> state_;
};

}  // namespace ovrix
