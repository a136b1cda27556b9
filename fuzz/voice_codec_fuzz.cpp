// Arbitrary bytes into the voice-message codec's readers: AMR-NB files,
// 3GP files carrying AMR, and CAF or WAV recordings. Any input gives a
// result or none, never a read past the data (the sanitizers watch), and
// a decoded WAV always holds exactly its header's frames.
#include "app/features/class_chat/voice/amr_file_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace sprout;
    if (size < 1)
        return 0;
    // The first byte picks the reader, so one corpus reaches all three.
    const uint8_t selector = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string input;
    switch (selector % 4) {
    case 0:
        input = std::string(kAmrMagic) + std::string(rest);
        break;
    case 1:
        input = std::string(rest.substr(0, 4)) + "ftyp" + std::string(rest.size() > 4 ? rest.substr(4) : std::string_view());
        break;
    case 2:
        input = "caff" + std::string(rest);
        break;
    default:
        input = std::string(rest);
        break;
    }

    if (selector % 4 == 2) {
        const size_t offset = SkipCaffHead(input);
        if (offset > input.size() + 12)
            std::abort();
        // Encoding is costly; keep inputs that reach it small enough to
        // keep the fuzzer fast.
        if (input.size() <= 4096) {
            const int channels = 1 + (selector >> 2) % 2;
            const int bits = (selector >> 3) % 2 ? 8 : 16;
            if (auto amr = EncodeWAVEToAMR(input, channels, bits); amr && !amr->starts_with(kAmrMagic))
                std::abort();
        }
        return 0;
    }
    if (auto wav = DecodeAMRToWAVE(input)) {
        if (wav->size() >= kAmrWaveHeaderBytes && wav->starts_with("RIFF")) {
            const auto* b = reinterpret_cast<const uint8_t*>(wav->data()) + 44;
            const uint32_t pcmBytes = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
            if (pcmBytes != wav->size() - kAmrWaveHeaderBytes || pcmBytes % 320 != 0)
                std::abort();
        }
    }
    return 0;
}
