#include "Zip/Compression.hpp"

#include <climits>
#include <zlib.h>

namespace ovrix {

struct CompressionStream::State {
    z_stream z{};
    bool initialized = false;
};

CompressionStream::CompressionStream(Operation operation)
    : operation_(operation), initStatus_(Status::error), state_(std::make_unique<State>()) {
    int result = operation == Operation::encode
                     ? deflateInit2(&state_->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY)
                     : inflateInit2(&state_->z, -15);
    state_->initialized = result == Z_OK;
    initStatus_ = state_->initialized ? Status::ok : Status::error;
}

CompressionStream::~CompressionStream() {
    if (!state_->initialized) return;
    if (operation_ == Operation::encode) {
        deflateEnd(&state_->z);
    } else {
        inflateEnd(&state_->z);
    }
}

CompressionStream::Status CompressionStream::process(bool finalize) {
    if (!state_->initialized) return Status::error;
    z_stream& z = state_->z;
    // zlib counts in 32-bit units; the loop never hands it more than one chunk.
    const uInt srcChunk = srcSize > UINT_MAX ? UINT_MAX : static_cast<uInt>(srcSize);
    const uInt dstChunk = dstSize > UINT_MAX ? UINT_MAX : static_cast<uInt>(dstSize);
    z.next_in = const_cast<Bytef*>(srcPtr);
    z.avail_in = srcChunk;
    z.next_out = dstPtr;
    z.avail_out = dstChunk;
    int result;
    if (operation_ == Operation::encode) {
        result = deflate(&z, finalize ? Z_FINISH : Z_NO_FLUSH);
    } else {
        // Z_FINISH would make inflate answer Z_BUF_ERROR whenever the output area fills, although it
        // still makes progress; plain inflation reports a truncated stream below instead.
        result = inflate(&z, Z_NO_FLUSH);
    }
    const std::size_t consumed = srcChunk - z.avail_in;
    const std::size_t produced = dstChunk - z.avail_out;
    srcPtr += consumed;
    srcSize -= consumed;
    dstPtr += produced;
    dstSize -= produced;
    switch (result) {
        case Z_STREAM_END: return Status::end;
        case Z_OK: return Status::ok;
        case Z_BUF_ERROR:
            // No progress was possible. Under finalize with all input consumed the decoder is waiting
            // for bytes that will never come: the stream is truncated.
            if (operation_ == Operation::decode && finalize && srcSize == 0 && produced == 0) {
                return Status::error;
            }
            return Status::ok;
        default: return Status::error;
    }
}

}  // namespace ovrix
