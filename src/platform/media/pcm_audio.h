#pragma once

#include "platform/foundation/ns_error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sprout::platform {

// Decoded sound: interleaved signed 16-bit samples.
struct PcmAudio {
    int sampleRate { 0 };
    int channels { 0 };
    std::vector<std::int16_t> samples;

    std::int64_t frameCount() const { return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
    double duration() const { return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0; }
};

enum class AudioFileType {
    Unknown,
    Wav,
    Mp3,
};

// The error domain of audio decoding and playback failures.
inline constexpr const char* kAudioErrorDomain = "SproutAudioErrorDomain";

// Looks at the first bytes: "RIFF....WAVE", an ID3v2 tag or an MPEG audio
// frame header.
AudioFileType sniffAudioFileType(std::span<const std::uint8_t> bytes);

// Reads a RIFF WAVE file of integer PCM (8, 16, 24 or 32 bits) or 32-bit
// floats, any channel count and rate. A data chunk cut short keeps the whole
// frames that are there. Null with the reason in `error` otherwise.
std::optional<PcmAudio> decodeWav(std::span<const std::uint8_t> bytes, NSError* error);

// A 16-bit PCM RIFF WAVE file of the audio.
std::vector<std::uint8_t> encodeWav(const PcmAudio& audio);

// Decodes a whole MP3 file (MPEG 1, 2 or 2.5, layers I to III) with
// libmpg123. Null when no audio frame decodes.
std::optional<PcmAudio> decodeMp3(std::span<const std::uint8_t> bytes, NSError* error);

// decodeWav or decodeMp3 by the sniffed type.
std::optional<PcmAudio> decodeAudio(std::span<const std::uint8_t> bytes, NSError* error);

// The audio at another rate and channel count: channels are averaged down
// (or the first copied up), samples interpolated linearly.
PcmAudio convertPcm(const PcmAudio& audio, int sampleRate, int channels);

// Loudness of a stretch of samples in decibels of full scale, as meters
// show it: 0 for the loudest sample, -160 for silence.
struct PcmLevels {
    float average { -160.0f };
    float peak { -160.0f };
};
PcmLevels measurePcmLevels(std::span<const std::int16_t> samples);

// Decodes MP3 bytes as they arrive (libmpg123's feed mode): the streaming
// player hands it each parsed packet. Move-only.
class Mp3Decoder {
public:
    Mp3Decoder();
    ~Mp3Decoder();
    Mp3Decoder(Mp3Decoder&&) noexcept;
    Mp3Decoder& operator=(Mp3Decoder&&) noexcept;
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Feeds bytes and appends every sample that can be decoded now to `out`
    // (interleaved 16-bit). Sets the rate and channels of `out` once the
    // format is known. False, with the reason in `error`, when the decoder
    // rejects the data.
    bool decode(std::span<const std::uint8_t> bytes, PcmAudio& out, NSError* error);
    // Forgets buffered bytes, for a jump to another part of the stream.
    void reset();

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::PcmAudio;
}
