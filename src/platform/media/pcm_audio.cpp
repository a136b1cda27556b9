/*
 * Turns WAV or MP3 bytes into interleaved 16-bit samples, and writes, resamples and meters such
 * samples. decodeAudio picks the decoder from the first bytes: decodeWav walks the chunks itself,
 * while decodeMp3 runs a temporary Mp3Decoder over the whole input. An Mp3Decoder can also be kept
 * and fed piece by piece, since its libmpg123 handle carries the stream state between calls.
 * Decoding failures show in the return value, and fill in a numbered error when the caller passed
 * one.
 */
#include "platform/media/pcm_audio.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace sprout::platform {

namespace {

void pcmSetError(NSError* error, std::int64_t code, std::string text)
{
    if (error)
        *error = { kAudioErrorDomain, code, std::move(text) };
}

std::uint32_t pcmLe32(const std::uint8_t* p)
{
    // The top byte is cast before its shift because 0x80 or more, shifted by 24, does not fit a
    // signed int; the lower three bytes do.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t pcmLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void pcmPut32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void pcmPut16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Brings one little-endian sample to 16 bits. Wider integers keep their top two bytes: 24-bit
// drops p[0], 32-bit drops p[0] and p[1]. Floats are clamped to -1..1 and scaled, so 0.5 gives
// 16384.
std::int16_t pcmSample(const std::uint8_t* p, int bits, bool isFloat)
{
    if (isFloat) {
        float value;
        std::memcpy(&value, p, 4);
        // NaN and the infinities become silence; clamp would let a NaN through to lround, which
        // has no defined result for it.
        if (!std::isfinite(value))
            return 0;
        return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
    }
    switch (bits) {
    case 8:
        // 8-bit WAVE samples are unsigned with silence at 128: 0 gives -32768, 128 gives 0 and 255
        // gives 32512.
        return static_cast<std::int16_t>((p[0] - 128) << 8);
    case 16:
        return static_cast<std::int16_t>(pcmLe16(p));
    case 24:
        return static_cast<std::int16_t>(p[1] | (p[2] << 8));
    default:
        return static_cast<std::int16_t>(p[2] | (p[3] << 8));
    }
}

void pcmInitLibrary()
{
    // Runs once per process, whichever threads create decoders; a second caller waits until the
    // first has finished.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

}

AudioFileType sniffAudioFileType(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
        return AudioFileType::Wav;
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "ID3", 3) == 0)
        return AudioFileType::Mp3;
    // A frame header starts with 11 set bits, and layer bits of 0 are reserved. FF FB passes,
    // while FF F1, as AAC in ADTS framing starts, has layer 0 and is refused.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && (bytes[1] & 0x06) != 0)
        return AudioFileType::Mp3;
    return AudioFileType::Unknown;
}

std::optional<PcmAudio> decodeWav(std::span<const std::uint8_t> bytes, NSError* error)
{
    if (sniffAudioFileType(bytes) != AudioFileType::Wav) {
        pcmSetError(error, 1, "not a RIFF WAVE file");
        return std::nullopt;
    }
    int channels = 0;
    int rate = 0;
    int bits = 0;
    bool isFloat = false;
    bool haveFormat = false;
    size_t at = 12;
    // Each turn needs a whole 8-byte chunk header. Unknown chunks are stepped over by their
    // declared size, so one that claims more than the file holds ends the loop.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        std::uint32_t size = pcmLe32(chunk + 4);
        size_t body = at + 8;
        // Clamped to the bytes present, which lets a data chunk that is cut short still give its
        // whole frames.
        size_t available = std::min<size_t>(size, bytes.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) {
                pcmSetError(error, 2, "WAVE format chunk too short");
                return std::nullopt;
            }
            const std::uint8_t* f = bytes.data() + body;
            std::uint16_t tag = pcmLe16(f);
            // The sub-format starts 24 bytes into the chunk, so 26 bytes must be there to read its
            // first two; these hold an ordinary format tag.
            if (tag == 0xFFFE && available >= 26)
                tag = pcmLe16(f + 24);  // the sub-format of an extensible header
            channels = pcmLe16(f + 2);
            rate = static_cast<int>(pcmLe32(f + 4));
            bits = pcmLe16(f + 14);
            isFloat = tag == 3;
            // Tag 1 is integer PCM and 3 is float. Past this check the sample width is 1 to 4
            // bytes and there is at least one channel, so the frame division below cannot divide
            // by zero.
            bool supported = (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) || (isFloat && bits == 32);
            if (!supported || channels < 1 || channels > 8 || rate < 1 || rate > 384000) {
                pcmSetError(error, 3, "unsupported WAVE format (tag " + std::to_string(tag) + ", " +
                                          std::to_string(bits) + " bits)");
                return std::nullopt;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                pcmSetError(error, 4, "WAVE data before its format");
                return std::nullopt;
            }
            PcmAudio audio;
            audio.sampleRate = rate;
            audio.channels = channels;
            size_t width = static_cast<size_t>(bits / 8);
            // Rounds down to whole frames: 10 bytes of 16-bit stereo make 10 / 4 = 2 frames, and
            // the last 2 bytes are dropped.
            size_t frames = available / (width * static_cast<size_t>(channels));
            audio.samples.reserve(frames * static_cast<size_t>(channels));
            const std::uint8_t* p = bytes.data() + body;
            for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i, p += width)
                audio.samples.push_back(pcmSample(p, bits, isFloat));
            return audio;
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1);
    }
    pcmSetError(error, 5, haveFormat ? "WAVE file has no data" : "WAVE file has no format");
    return std::nullopt;
}

std::vector<std::uint8_t> encodeWav(const PcmAudio& audio)
{
    std::vector<std::uint8_t> out;
    auto dataBytes = static_cast<std::uint32_t>(audio.samples.size() * 2);
    out.reserve(44 + dataBytes);
    out.insert(out.end(), { 'R', 'I', 'F', 'F' });
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk header make 36.
    pcmPut32(out, 36 + dataBytes);
    out.insert(out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    pcmPut32(out, 16);
    pcmPut16(out, 1);
    pcmPut16(out, static_cast<std::uint16_t>(audio.channels));
    pcmPut32(out, static_cast<std::uint32_t>(audio.sampleRate));
    // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400. The next field is the size
    // of one frame, here 4.
    pcmPut32(out, static_cast<std::uint32_t>(audio.sampleRate * audio.channels * 2));
    pcmPut16(out, static_cast<std::uint16_t>(audio.channels * 2));
    pcmPut16(out, 16);
    out.insert(out.end(), { 'd', 'a', 't', 'a' });
    pcmPut32(out, dataBytes);
    for (std::int16_t sample : audio.samples)
        pcmPut16(out, static_cast<std::uint16_t>(sample));
    return out;
}

PcmAudio convertPcm(const PcmAudio& audio, int sampleRate, int channels)
{
    PcmAudio out;
    out.sampleRate = sampleRate;
    out.channels = channels;
    std::int64_t inFrames = audio.frameCount();
    // An empty source or an impossible target gives no samples, but the result still carries the
    // requested rate and channel count. A source without channels has no frames, so it stops here
    // too.
    if (inFrames == 0 || audio.sampleRate <= 0 || sampleRate <= 0 || channels <= 0)
        return out;
    // Mono (or the target's channel count) first, at the source rate.
    std::vector<float> mixed(static_cast<size_t>(inFrames * channels));
    for (std::int64_t f = 0; f < inFrames; ++f) {
        const std::int16_t* frame = audio.samples.data() + f * audio.channels;
        for (int c = 0; c < channels; ++c) {
            float value;
            if (channels == 1) {
                float sum = 0;
                for (int k = 0; k < audio.channels; ++k)
                    sum += frame[k];
                value = sum / static_cast<float>(audio.channels);
            } else {
                // Channels are copied by index and the last source channel fills the extra ones:
                // mono goes to both sides of stereo, while six channels to stereo keep the first
                // two. Only a mono target is averaged.
                value = frame[std::min(c, audio.channels - 1)];
            }
            mixed[static_cast<size_t>(f * channels + c)] = value;
        }
    }
    // Rounded down: 100 frames from 44100 to 48000 Hz become 108. With a step of 0.91875, output
    // frame 107 reads position 98.3, between source frames 98 and 99.
    auto outFrames = static_cast<std::int64_t>(static_cast<double>(inFrames) * sampleRate / audio.sampleRate);
    out.samples.resize(static_cast<size_t>(outFrames * channels));
    double step = static_cast<double>(audio.sampleRate) / sampleRate;
    for (std::int64_t f = 0; f < outFrames; ++f) {
        double at = static_cast<double>(f) * step;
        auto i = static_cast<std::int64_t>(at);
        // The last source frame has no successor, so it is blended with itself rather than read
        // past the end.
        std::int64_t j = std::min(i + 1, inFrames - 1);
        auto t = static_cast<float>(at - static_cast<double>(i));
        for (int c = 0; c < channels; ++c) {
            float a = mixed[static_cast<size_t>(i * channels + c)];
            float b = mixed[static_cast<size_t>(j * channels + c)];
            out.samples[static_cast<size_t>(f * channels + c)] =
                static_cast<std::int16_t>(std::lround(std::clamp(a + (b - a) * t, -32768.0f, 32767.0f)));
        }
    }
    return out;
}

PcmLevels measurePcmLevels(std::span<const std::int16_t> samples)
{
    PcmLevels levels;
    if (samples.empty())
        return levels;
    double sumSquares = 0;
    int peak = 0;
    for (std::int16_t sample : samples) {
        sumSquares += static_cast<double>(sample) * sample;
        // Widened to int first, because the magnitude of -32768 does not fit 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    // The test for 0 avoids the logarithm of zero. An amplitude of 32768 gives 0 dB and 16384
    // about -6 dB.
    auto toDb = [](double amplitude) {
        return amplitude <= 0 ? -160.0f : std::max(-160.0f, static_cast<float>(20.0 * std::log10(amplitude / 32768.0)));
    };
    levels.peak = toDb(peak);
    // The average is the root mean square, so positive and negative samples do not cancel out.
    levels.average = toDb(std::sqrt(sumSquares / static_cast<double>(samples.size())));
    return levels;
}

// Owns the libmpg123 handle; keeping it in this file spares users of the header from including
// mpg123.h.
struct Mp3Decoder::Handle {
    mpg123_handle* mh { nullptr };
    ~Handle()
    {
        if (mh)
            mpg123_delete(mh);
    }
};

Mp3Decoder::Mp3Decoder() : m_handle(std::make_unique<Handle>())
{
    pcmInitLibrary();
    int status = MPG123_OK;
    // A failure here does not throw; the null handle stays and decode reports it.
    m_handle->mh = mpg123_new(nullptr, &status);
    if (m_handle->mh) {
        mpg123_param(m_handle->mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Always 16-bit samples, at whatever rate and channel count the
        // stream has.
        mpg123_format_none(m_handle->mh);
        // These are the nine sample rates of MPEG 1, 2 and 2.5. The list was emptied just before,
        // so no other output format can be chosen.
        for (long rate : { 8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L })
            mpg123_format(m_handle->mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        mpg123_open_feed(m_handle->mh);
    }
}

// Defaulted here, where Handle is complete, because unique_ptr must be able to delete it.
Mp3Decoder::~Mp3Decoder() = default;
Mp3Decoder::Mp3Decoder(Mp3Decoder&&) noexcept = default;
Mp3Decoder& Mp3Decoder::operator=(Mp3Decoder&&) noexcept = default;

void Mp3Decoder::reset()
{
    // A moved-from decoder has no Handle at all, so both pointers are checked.
    if (m_handle && m_handle->mh) {
        mpg123_close(m_handle->mh);
        mpg123_open_feed(m_handle->mh);
    }
}

bool Mp3Decoder::decode(std::span<const std::uint8_t> bytes, PcmAudio& out, NSError* error)
{
    if (!m_handle || !m_handle->mh) {
        pcmSetError(error, 10, "MP3 decoder could not be created");
        return false;
    }
    mpg123_handle* mh = m_handle->mh;
    const unsigned char* input = bytes.data();
    size_t inputSize = bytes.size();
    unsigned char buffer[65536];
    // The first pass hands over the input; later passes give none and only drain what the library
    // has buffered, at most 32768 samples at a time.
    for (;;) {
        size_t done = 0;
        int status = mpg123_decode(mh, input, inputSize, buffer, sizeof buffer, &done);
        input = nullptr;
        inputSize = 0;
        // Only a pass that reports a format writes it to `out`; on other calls the rate and
        // channels stay as the caller left them.
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            out.sampleRate = static_cast<int>(rate);
            out.channels = channels;
        }
        // Copied before the status is looked at, so samples that come with the final status are
        // kept. They are appended, and stay in `out` even if a later pass fails.
        if (done > 0) {
            size_t first = out.samples.size();
            out.samples.resize(first + done / 2);
            std::memcpy(out.samples.data() + first, buffer, done / 2 * 2);
        }
        // Running out of input is the normal end of a call, not an error; a partial frame waits in
        // the handle for the next bytes.
        if (status == MPG123_NEED_MORE || status == MPG123_DONE)
            return true;
        if (status == MPG123_ERR) {
            pcmSetError(error, 11, std::string("MP3 decoding failed: ") + mpg123_strerror(mh));
            return false;
        }
    }
}

// At 128 kbit/s, 16000 bytes hold one second, or 88200 samples in 44100 Hz stereo: 5.5 per byte,
// which the factor 6 below covers. The reservation is capped at 2^30 samples, though the result
// may grow beyond it.
std::optional<PcmAudio> decodeMp3(std::span<const std::uint8_t> bytes, NSError* error)
{
    Mp3Decoder decoder;
    PcmAudio audio;
    // Room for the usual ratio of samples to compressed bytes (about 11 at
    // 128 kbit/s stereo), so the samples are not copied again and again.
    audio.samples.reserve(std::min<size_t>(bytes.size() * 6, size_t { 1 } << 30));
    if (!decoder.decode(bytes, audio, error))
        return std::nullopt;
    // Input without a single frame just leaves the decoder asking for more, which decode counts as
    // success, so it is caught here.
    if (audio.samples.empty() || audio.channels == 0) {
        pcmSetError(error, 12, "no MP3 audio frames found");
        return std::nullopt;
    }
    return audio;
}

std::optional<PcmAudio> decodeAudio(std::span<const std::uint8_t> bytes, NSError* error)
{
    switch (sniffAudioFileType(bytes)) {
    case AudioFileType::Wav:
        return decodeWav(bytes, error);
    case AudioFileType::Mp3:
        return decodeMp3(bytes, error);
    case AudioFileType::Unknown:
        break;
    }
    pcmSetError(error, 13, "unknown audio format");
    return std::nullopt;
}

}
