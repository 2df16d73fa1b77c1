#include "brotli_decode.hpp"

#include <algorithm>
#include <brotli/decode.h>
#include <memory>
#include <new>

namespace vantorra {

namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

} // namespace

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream) {
    Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) // the decoder's only failure is allocation
        throw std::bad_alloc();

    std::vector<std::uint8_t> out;
    const std::uint8_t* next_in = stream.data();
    std::size_t available_in = stream.size();
    // Text compresses about 2 to 4 times; start near the likely size and double from there.
    std::size_t chunk = std::max<std::size_t>(4096, stream.size() * 4);
    while (true) {
        std::size_t used = out.size();
        out.resize(used + chunk);
        std::uint8_t* next_out = out.data() + used;
        std::size_t available_out = chunk;
        BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        out.resize(out.size() - available_out);
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            // Bytes after the end of the stream mean the entry is not the one stream it should be.
            if (available_in != 0)
                return std::nullopt;
            return out;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            chunk *= 2;
            break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT: // truncated: all input is already given
        case BROTLI_DECODER_RESULT_ERROR:
            return std::nullopt;
        }
    }
}

} // namespace vantorra
