/*
 * Compresses a buffer in one call into a single gzip member using zlib. The stream is set up for
 * gzip framing, given an output buffer large enough for the whole result, finished in one deflate
 * call, then cut to the bytes actually written.
 */
#include "testing/gzip.hpp"

#include <zlib.h>

#include <stdexcept>

namespace zavlin {

std::string gzip_compress(std::string_view data) {
    z_stream stream{};
    // 16 + MAX_WBITS asks zlib for a gzip header and trailer instead of a zlib one.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound plus 32 spare bytes leaves room for the whole output, so a single Z_FINISH call
    // can finish the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // Resizing before the status check still lets deflateEnd run on every path.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    return out;
}

}  // namespace zavlin
