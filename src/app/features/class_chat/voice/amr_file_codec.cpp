/*
 * Converts recordings to AMR-NB and AMR-NB back to WAV through the opencore-amrnb library, in
 * frames of 160 samples, which is 20 ms at 8000 Hz. On the way in, the container header is
 * skipped, the PCM is cut into frames and each is mixed to mono 16-bit and encoded behind the AMR
 * magic. On the way out, a 3GP wrapper is removed if the magic is missing, the frames are decoded,
 * and a WAV header sized from the frame count is put in front. An encoder or decoder handle lives
 * for one call and has to be closed on each path that leaves after it was opened.
 */
#include "app/features/class_chat/voice/amr_file_codec.h"

#include "platform/foundation/log.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <cstring>

namespace sprout {

namespace {

constexpr int kAmrCodecMode = 7;  // 12.2 kbit/s
// One header byte and 31 bytes of speech at 12.2 kbit/s, the largest AMR-NB frame.
constexpr size_t kAmrFrameBufferBytes = 32;
constexpr size_t kAmrPcmFrameBytes = kAmrFrameSamples * 2;

// The caller must make sure that four bytes exist at the offset. Going through uint8_t keeps bytes
// above 0x7F from being sign-extended.
uint32_t amrCodecBigEndian32(std::string_view data, size_t offset)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data()) + offset;
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// Writes the low byte first: 8000 is 0x1F40, so four bytes come out as 40 1F 00 00.
void amrCodecPutLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint8_t amrCodecByte(std::string_view data, size_t offset)
{
    return static_cast<uint8_t>(data[offset]);
}

// A RIFF/WAVE file's PCM offset: past the header of its "data" chunk; 0
// when there is none or a chunk reaches past the data.
size_t amrCodecSkipWaveHead(std::string_view data)
{
    // Twelve bytes hold "RIFF", a size and "WAVE"; that size is not used.
    if (data.size() < 12 || data.substr(0, 4) != "RIFF" || data.substr(8, 4) != "WAVE")
        return 0;
    size_t pos = 12;
    while (pos + 8 <= data.size()) {
        const std::string_view type = data.substr(pos, 4);
        const auto* b = reinterpret_cast<const uint8_t*>(data.data()) + pos + 4;
        // Held in 64 bits so that adding the position and padding below cannot wrap, even for a
        // size of 0xFFFFFFFF.
        const uint64_t size = uint64_t(b[0]) | (uint64_t(b[1]) << 8) | (uint64_t(b[2]) << 16) | (uint64_t(b[3]) << 24);
        // Returns before the size is tested, so the size field of the data chunk has no effect on
        // the result.
        if (type == "data")
            return pos + 8;
        // Chunks are padded to even sizes.
        const uint64_t next = pos + 8 + size + (size & 1);
        if (next > data.size())
            return 0;
        pos = static_cast<size_t>(next);
    }
    return 0;
}

}

// Collects the bytes in an unsigned value, where shifting into the top bit is well defined, and
// converts at the end: eight 0xFF bytes give -1.
int64_t readSint64(std::span<const uint8_t, 8> bytes)
{
    uint64_t value = 0;
    for (uint8_t byte : bytes)
        value = (value << 8) | byte;
    return static_cast<int64_t>(value);
}

size_t SkipCaffHead(std::string_view data)
{
    if (data.size() >= 4 && data.substr(0, 4) == "RIFF")
        return amrCodecSkipWaveHead(data);
    if (data.size() < 4 || data.substr(0, 4) != "caff")
        return 0;
    static constexpr std::array<std::string_view, 3> kExpected { "desc", "free", "data" };
    // The CAF file header is 8 bytes: "caff", a version and flags. With a "desc" of 32 bytes and a
    // "free" of 100, the chunks start at 8, 52 and 164, and the result is 176.
    size_t pos = 8;
    for (size_t chunk = 0; chunk < kExpected.size(); ++chunk) {
        // Each chunk header is a type and an 8-byte size; a header that does
        // not fit is not the expected shape.
        if (pos + 12 > data.size() || data.substr(pos, 4) != kExpected[chunk])
            return 0;
        std::array<uint8_t, 8> sizeBytes {};
        std::memcpy(sizeBytes.data(), data.data() + pos + 4, 8);
        // Only the low 32 bits count. A data chunk of unknown size, which CAF marks with -1,
        // becomes 0xFFFFFFFF and so passes the zero test.
        const uint32_t size = static_cast<uint32_t>(readSint64(sizeBytes) & 0xFFFFFFFF);
        if (size == 0)
            return 0;
        // The data chunk returns before the bounds check, so its stated size may exceed what is
        // there.
        if (chunk + 1 == kExpected.size())
            return pos + 12;
        const uint64_t next = uint64_t(pos) + 12 + size;
        if (next > data.size())
            return 0;
        pos = static_cast<size_t>(next);
    }
    return 0;
}

size_t ReadPCMFrameData(std::span<int16_t, kAmrFrameSamples> samples, std::string_view input, int channels, int bitsPerSample)
{
    const size_t frameLength = static_cast<size_t>(channels) * static_cast<size_t>(bitsPerSample / 8) * kAmrFrameSamples;
    // A short input leaves the samples untouched yet returns the full frame length, so the caller
    // has to check the size first, as EncodePCMToAMR does.
    if (input.size() < frameLength)
        return frameLength;
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    // The index counts 16-bit samples, not bytes. In stereo the channels alternate, so pair i sits
    // at 2 * i and 2 * i + 1.
    auto sample16 = [bytes](size_t index) {
        return static_cast<int16_t>(uint16_t(bytes[2 * index]) | (uint16_t(bytes[2 * index + 1]) << 8));
    };
    for (size_t i = 0; i < kAmrFrameSamples; ++i) {
        if (channels == 1 && bitsPerSample == 16) {
            samples[i] = sample16(i);
        } else if (channels == 2 && bitsPerSample == 16) {
            // The channels are added in 16 bits, wrapping, then halved.
            const auto sum = static_cast<int16_t>(static_cast<uint16_t>(sample16(2 * i)) + static_cast<uint16_t>(sample16(2 * i + 1)));
            samples[i] = static_cast<int16_t>(sum >> 1);
        } else if (channels == 1 && bitsPerSample == 8) {
            // The largest byte gives 255 << 7 = 32640, which still fits in 16 bits.
            samples[i] = static_cast<int16_t>(bytes[i] << 7);
        } else if (channels == 2 && bitsPerSample == 8) {
            samples[i] = static_cast<int16_t>(bytes[2 * i] << 7);
        }
    }
    return frameLength;
}

std::string EncodePCMToAMR(std::string_view pcm, int channels, int bitsPerSample)
{
    std::string out(kAmrMagic);
    // Fewer than 8 bits would divide to zero bytes, and a negative channel count would turn huge
    // in the cast; both end up as 0 here.
    const size_t frameLength = channels > 0 && bitsPerSample >= 8
        ? static_cast<size_t>(channels) * static_cast<size_t>(bitsPerSample / 8) * kAmrFrameSamples
        : 0;
    // A layout with no bytes per frame would never advance.
    if (frameLength == 0)
        return out;
    out.reserve(kAmrMagic.size() + pcm.size() / frameLength * kAmrFrameBufferBytes);
    // The 0 switches off discontinuous transmission, so silence is encoded as ordinary frames too.
    void* encoder = Encoder_Interface_init(0);
    if (!encoder)
        return out;
    std::array<int16_t, kAmrFrameSamples> samples {};
    std::array<unsigned char, kAmrFrameBufferBytes> frame {};
    size_t pos = 0;
    // pos advances by exactly one checked frame each time, so the subtraction cannot go below
    // zero. 1000 bytes of mono 16-bit PCM make three frames of 320; the last 40 bytes are left
    // out, and the result is 6 + 3 * 32 = 102 bytes.
    while (pcm.size() - pos >= frameLength) {
        pos += ReadPCMFrameData(samples, pcm.substr(pos), channels, bitsPerSample);
        const int written = Encoder_Interface_Encode(encoder, static_cast<Mode>(kAmrCodecMode), samples.data(), frame.data(), 0);
        if (written > 0)
            out.append(reinterpret_cast<const char*>(frame.data()), std::min<size_t>(static_cast<size_t>(written), frame.size()));
    }
    Encoder_Interface_exit(encoder);
    return out;
}

std::optional<std::string> EncodeWAVEToAMR(std::string_view data, int channels, int bitsPerSample)
{
    // An offset of 0 means that no known header was found, and the whole input is then encoded as
    // PCM.
    const size_t offset = SkipCaffHead(data);
    if (data.size() <= offset)
        return std::nullopt;
    return EncodePCMToAMR(data.substr(offset), channels, bitsPerSample);
}

std::string fuckAndroid3GP(std::string_view data)
{
    if (data.size() < 50 || data.substr(4, 4) != "ftyp") {
        platform::NSLog("not android 3gp");
        return std::string(data);
    }
    const int64_t ftypSize = amrCodecBigEndian32(data, 0);
    // The first 16 bytes of the ftyp box are its size, type, major brand and minor version; the
    // rest are compatible brands of 4 bytes each. The value is signed because a stated size below
    // 16 makes it negative.
    const int64_t n = ftypSize - 16;
    // Rounds down to whole brands: a size of 24 gives n = 8 and a start of 24, and a size of 26
    // gives the same start.
    const uint64_t boxStart = n < 4 ? 16 : 16 + 4 * uint64_t(n / 4);
    // The box after ftyp is taken as the media data; a box that reaches
    // past the data gives only what is there, and a header that does not
    // fit gives the data back unchanged.
    if (boxStart + 8 > data.size())
        return std::string(data);
    const uint64_t boxSize = amrCodecBigEndian32(data, static_cast<size_t>(boxStart));
    const uint64_t contentStart = boxStart + 8;
    // The box size includes its own 8-byte header. A stated size below 8 counts as empty, which
    // leaves just the magic in the result.
    const uint64_t contentLength = std::min<uint64_t>(boxSize < 8 ? 0 : boxSize - 8, data.size() - contentStart);
    std::string out(kAmrMagic);
    out.append(data.substr(static_cast<size_t>(contentStart), static_cast<size_t>(contentLength)));
    return out;
}

void WriteWAVEHeader(std::string& out, int64_t frames)
{
    const auto pcmBytes = static_cast<uint32_t>(frames * static_cast<int64_t>(kAmrPcmFrameBytes));
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes, hence 40 of the 48 header bytes. For 50
    // frames the PCM is 16000 bytes and this field is 16040.
    amrCodecPutLittle(out, 40 + pcmBytes, 4);
    out.append("WAVE");
    out.append("fmt ");
    // The seven fields that follow, up to "data", add up to these 20 bytes.
    amrCodecPutLittle(out, 20, 4);
    amrCodecPutLittle(out, 1, 2);      // PCM
    amrCodecPutLittle(out, 1, 2);      // one channel
    amrCodecPutLittle(out, 8000, 4);
    amrCodecPutLittle(out, 16000, 4);  // bytes per second
    amrCodecPutLittle(out, 2, 2);      // block alignment
    amrCodecPutLittle(out, 16, 2);
    amrCodecPutLittle(out, 0, 4);      // extension size and two spare bytes
    out.append("data");
    amrCodecPutLittle(out, pcmBytes, 4);
}

std::optional<std::string> DecodeAMRToWAVE(std::string_view data)
{
    if (data.empty())
        return std::nullopt;
    // Declared outside the branch because data may become a view into it and is read until the
    // end.
    std::string unwrapped;
    if (!data.starts_with(kAmrMagic)) {
        unwrapped = fuckAndroid3GP(data);
        // Data that was not unwrapped comes back unchanged, still without the magic, and is
        // refused here.
        if (!std::string_view(unwrapped).starts_with(kAmrMagic))
            return std::nullopt;
        data = unwrapped;
    }

    void* decoder = Decoder_Interface_init();
    if (!decoder)
        return std::nullopt;
    std::array<unsigned char, kAmrFrameBufferBytes> frame {};
    std::array<int16_t, kAmrFrameSamples> samples {};

    // The first frame fixes the header byte and size of every later one.
    const size_t first = kAmrMagic.size();
    // The magic is known to be present, so the subtraction cannot go below zero.
    const uint8_t header = data.size() - first >= 2 ? amrCodecByte(data, first) : 0;
    const size_t frameSize = data.size() - first >= 2 ? platform::amrFrameSize(header) : 0;
    if (frameSize == 0 || first + frameSize > data.size()) {
        Decoder_Interface_exit(decoder);
        return std::string(data);
    }

    std::string pcm;
    // Each decoded frame uses up at least frameSize bytes, so this bounds the number of frames.
    pcm.reserve((data.size() / frameSize + 1) * kAmrPcmFrameBytes);
    auto decodeFrame = [&](size_t at) {
        std::memcpy(frame.data(), data.data() + at, frameSize);
        Decoder_Interface_Decode(decoder, frame.data(), samples.data(), 0);
        // The samples are copied in the machine's byte order, which matches WAV on little-endian
        // hardware.
        pcm.append(reinterpret_cast<const char*>(samples.data()), kAmrPcmFrameBytes);
        frame.fill(0);
        samples.fill(0);
    };
    decodeFrame(first);
    int64_t frames = 1;
    size_t pos = first + frameSize;
    while (pos < data.size()) {
        // When frames follow each other directly, the match is at pos itself. In a 102-byte file
        // of 32-byte frames they lie at 6, 38 and 70, giving 960 bytes of PCM and a WAV of 1008. A
        // last frame that is cut short ends the loop and is dropped.
        const size_t found = data.find(static_cast<char>(header), pos);
        if (found == std::string_view::npos || found + frameSize > data.size())
            break;
        decodeFrame(found);
        ++frames;
        pos = found + frameSize;
    }
    platform::NSLog("frame = %ld", static_cast<long>(frames));
    Decoder_Interface_exit(decoder);

    std::string out;
    out.reserve(kAmrWaveHeaderBytes + pcm.size());
    WriteWAVEHeader(out, frames);
    out.append(pcm);
    return out;
}

}
