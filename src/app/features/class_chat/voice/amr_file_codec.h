#pragma once

// The voice-message file codec: a finished recording (CAF or WAV of
// 8000 Hz PCM) becomes an AMR-NB file ("#!AMR\n" and 32-byte frames of
// 12.2 kbit/s), and an AMR-NB file, or the AMR track of a 3GP file as
// Android phones send it, becomes an 8000 Hz mono 16-bit WAV the player
// can play. Works on byte buffers only, keeps no state between calls and
// may run on any thread. Every size read from a file is checked against
// the data: damaged input gives no result (or the input back, see below),
// never a read past its end.

#include "platform/media/amr_frames.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sprout {

using platform::kAmrFrameBytes;
using platform::kAmrMagic;
inline constexpr int kAmrFrameSamples = 160;
inline constexpr size_t kAmrWaveHeaderBytes = 48;

// The AMR-NB file of a recording; nullopt when the data holds nothing past
// its CAF (or WAV) header. Channels and bits per sample describe the PCM
// (1 or 2 channels of 8 or 16 bits); a trailing part shorter than one
// frame is dropped.
std::optional<std::string> EncodeWAVEToAMR(std::string_view data, int channels, int bitsPerSample);

// The WAV of an AMR-NB file or of a 3GP file carrying AMR. nullopt when
// the data is empty or is neither; the (unwrapped) input itself when not
// even the first frame can be read. Later frames are found by the first
// frame's header byte: bytes between them (frames of another type) are
// passed over.
std::optional<std::string> DecodeAMRToWAVE(std::string_view data);

// The steps, exposed for tests.

// Offset of the PCM in a CAF file whose first chunks are exactly "desc",
// "free", "data" (the data chunk's 4-byte edit count is taken as PCM), or
// past the "data" chunk header of a RIFF/WAVE file; 0 for anything else,
// including chunks that reach past the data.
size_t SkipCaffHead(std::string_view data);
// "#!AMR\n" and one 12.2 kbit/s frame per whole input frame.
std::string EncodePCMToAMR(std::string_view pcm, int channels, int bitsPerSample);
// Converts one input frame to 160 samples in `samples` (left as they were
// for a layout other than 1 or 2 channels of 8 or 16 bits) and returns the
// input frame's length in bytes.
size_t ReadPCMFrameData(std::span<int16_t, kAmrFrameSamples> samples, std::string_view input, int channels, int bitsPerSample);
// A 3GP file's AMR frames behind the AMR magic; other data unchanged.
std::string fuckAndroid3GP(std::string_view data);
void WriteWAVEHeader(std::string& out, int64_t frames);
// The big-endian 64-bit number in the first 8 bytes.
int64_t readSint64(std::span<const uint8_t, 8> bytes);

}
