#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sprout::platform {

// The fields of one MPEG audio frame header.
struct Mp3FrameHeader {
    int version { 1 };  // 1, 2, or 25 for MPEG 2.5
    int layer { 3 };
    int bitRate { 0 };  // bits per second
    int sampleRate { 0 };
    int channels { 2 };
    int samplesPerFrame { 1152 };
    std::uint32_t frameBytes { 0 };

    // Reads a header from four bytes; null for anything that is not a
    // frame this parser can size (free bit rate and reserved values).
    static std::optional<Mp3FrameHeader> parse(const std::uint8_t* bytes);
    // Whether another header belongs to the same stream.
    bool sameStream(const Mp3FrameHeader& other) const;
};

// Splits an MP3 byte stream into frames ("packets") as the bytes arrive, in
// chunks of any size: skips an ID3v2 tag and junk before the first frame,
// takes a frame only when the next header (or the end of the data) confirms
// it, and resynchronises after damage. It keeps at most one partial frame,
// so its memory does not grow with the stream.
class Mp3FrameParser {
public:
    struct Packet {
        std::int64_t offset { 0 };  // in the stream
        std::uint32_t size { 0 };
        std::uint32_t frames { 0 };  // samples per channel
        double duration { 0 };       // seconds
    };
    using PacketHandler = std::function<void(const Packet&, std::span<const std::uint8_t>)>;

    // Feeds the next bytes; the handler gets every frame now complete.
    // False once `kMaxSyncSearch` bytes have passed with no frame found
    // (the data is not MP3), with the reason in error().
    bool parseBytes(std::span<const std::uint8_t> bytes, const PacketHandler& onPacket);
    // The data has ended: hands over a last frame that is complete.
    void finish(const PacketHandler& onPacket);
    // Starts over at a byte offset of the stream (a ranged re-read after a
    // seek); the format found so far is kept.
    void seekTo(std::int64_t offset);

    // Offset of the first frame; null until one is found.
    std::optional<std::int64_t> dataOffset() const { return m_dataOffset; }
    // Header of the first frame.
    const std::optional<Mp3FrameHeader>& format() const { return m_format; }
    std::uint64_t packetCount() const { return m_packets; }
    // Seconds of the frames parsed so far.
    double duration() const;
    // Mean bit rate of the frames parsed so far, bits per second.
    double averageBitRate() const;
    // Bytes held for an incomplete frame, never more than two frames.
    std::size_t bufferedBytes() const { return m_pending.size(); }
    const std::string& error() const { return m_error; }

    static constexpr std::size_t kMaxSyncSearch = 64 * 1024;

private:
    void drain(bool atEnd, const PacketHandler& onPacket);

    std::vector<std::uint8_t> m_pending;
    std::int64_t m_pendingOffset { 0 };  // stream offset of m_pending[0]
    std::uint64_t m_id3Skip { 0 };
    bool m_checkedTag { false };
    std::optional<std::int64_t> m_dataOffset;
    std::optional<Mp3FrameHeader> m_format;
    std::uint64_t m_packets { 0 };
    std::uint64_t m_frames { 0 };
    std::uint64_t m_bytes { 0 };
    std::size_t m_searched { 0 };
    std::string m_error;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::Mp3FrameParser;
}
