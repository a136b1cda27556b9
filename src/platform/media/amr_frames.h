#pragma once

// AMR-NB voice files as phones keep and send them: "#!AMR\n", then frames
// of 20 ms back to back, each a header byte (the frame type in bits 3 to
// 6) and the speech bytes of that type's bit rate. What a file says of its
// own length is read here, for the player's codec and for a server that
// checks the length a sender claims.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sprout::platform {

inline constexpr std::string_view kAmrMagic = "#!AMR\n";
inline constexpr int64_t kAmrFrameMilliseconds = 20;
// The bytes of one frame, header byte included, by frame type 0 to 7
// (the speech bits of 20 ms rounded half up to bytes, plus one); types 8
// to 15 have no size.
inline constexpr std::array<int, 8> kAmrFrameBytes { 13, 14, 16, 18, 20, 21, 27, 32 };

// The size of a frame whose header byte is `header`, or 0 for a type with
// no size.
constexpr size_t amrFrameSize(uint8_t header)
{
    const unsigned type = (header >> 3) & 0x0F;
    return type < kAmrFrameBytes.size() ? static_cast<size_t>(kAmrFrameBytes[type]) : 0;
}

// The whole frames an AMR-NB file holds, walked from its magic by each
// frame's own type: the walk ends at a frame of a type with no size or one
// that does not end within the data, so bytes past it add no length. 0 for
// data that does not begin with the magic.
constexpr int64_t amrFrameCount(std::string_view file)
{
    if (!file.starts_with(kAmrMagic))
        return 0;
    int64_t frames = 0;
    for (size_t pos = kAmrMagic.size(); pos < file.size(); ++frames) {
        const size_t size = amrFrameSize(static_cast<uint8_t>(file[pos]));
        if (size == 0 || size > file.size() - pos)
            break;
        pos += size;
    }
    return frames;
}

// The length of the recording in whole seconds, rounded up, as a voice
// message gives it.
constexpr int64_t amrWholeSeconds(std::string_view file)
{
    return (amrFrameCount(file) * kAmrFrameMilliseconds + 999) / 1000;
}

}
