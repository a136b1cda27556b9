/*
 * Splits a stream of MPEG audio bytes, fed in pieces of any size, into frames and hands each one
 * to a callback with its offset and duration. parseBytes skips a leading ID3 tag, appends the rest
 * to m_pending and calls drain, which emits a frame once the header after it confirms the sync.
 * finish must be called at the end to release the last frame, which has no follower.
 */
#include "platform/media/mp3_frame_parser.h"

#include <algorithm>
#include <cstring>

namespace sprout::platform {

namespace {

// Indexed by MPEG 1 or later, layer minus one, and the header's four-bit rate index. parse rejects
// indexes 0 and 15 before looking here.
constexpr int kMp3BitRates[2][3][16] = {
    // MPEG 1: layers I, II, III (kbit/s)
    { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0 },
      { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 },
      { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 } },
    // MPEG 2 and 2.5
    { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0 },
      { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
      { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 } },
};

constexpr int kMp3SampleRates[3] = { 44100, 48000, 32000 };

}

// Needs four readable bytes at b; drain checks this before each call.
std::optional<Mp3FrameHeader> Mp3FrameHeader::parse(const std::uint8_t* b)
{
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return std::nullopt;
    int versionBits = (b[1] >> 3) & 3;
    int layerBits = (b[1] >> 1) & 3;
    int rateIndex = (b[2] >> 4) & 15;
    int srIndex = (b[2] >> 2) & 3;
    // Reserved values, and the free-format rate index 0, which gives no bit rate to compute a
    // length from.
    if (versionBits == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || srIndex == 3)
        return std::nullopt;
    Mp3FrameHeader header;
    header.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    header.layer = 4 - layerBits;
    bool mpeg1 = header.version == 1;
    header.bitRate = kMp3BitRates[mpeg1 ? 0 : 1][header.layer - 1][rateIndex] * 1000;
    // 44100 becomes 22050 for MPEG 2 and 11025 for MPEG 2.5.
    header.sampleRate = kMp3SampleRates[srIndex] >> (mpeg1 ? 0 : header.version == 2 ? 1 : 2);
    int padding = (b[2] >> 1) & 1;
    header.channels = ((b[3] >> 6) & 3) == 3 ? 1 : 2;
    if (header.layer == 1) {
        header.samplesPerFrame = 384;
        header.frameBytes = static_cast<std::uint32_t>((12 * header.bitRate / header.sampleRate + padding) * 4);
    } else {
        header.samplesPerFrame = header.layer == 3 && !mpeg1 ? 576 : 1152;
        int perSample = header.samplesPerFrame / 8;
        // Layer III at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 = 417 bytes, 418 with
        // padding.
        header.frameBytes = static_cast<std::uint32_t>(perSample * header.bitRate / header.sampleRate + padding);
    }
    if (header.frameBytes < 4)
        return std::nullopt;
    return header;
}

// Bit rate is left out because it may change from frame to frame within one stream.
bool Mp3FrameHeader::sameStream(const Mp3FrameHeader& other) const
{
    return version == other.version && layer == other.layer && sampleRate == other.sampleRate;
}

double Mp3FrameParser::duration() const
{
    return m_format ? static_cast<double>(m_frames) / m_format->sampleRate : 0.0;
}

double Mp3FrameParser::averageBitRate() const
{
    double seconds = duration();
    return seconds > 0 ? static_cast<double>(m_bytes) * 8.0 / seconds : 0.0;
}

// Drops buffered bytes and any error, but keeps the format, so frames found after the seek must
// still match it.
void Mp3FrameParser::seekTo(std::int64_t offset)
{
    m_pending.clear();
    m_pendingOffset = offset;
    m_id3Skip = 0;
    m_searched = 0;
    m_error.clear();
}

bool Mp3FrameParser::parseBytes(std::span<const std::uint8_t> bytes, const PacketHandler& onPacket)
{
    if (!m_error.empty())
        return false;
    // A tag at the very start is skipped without being kept.
    if (m_id3Skip > 0) {
        // A tag may be longer than one piece; the remainder is carried over to the next calls.
        auto skip = std::min<std::uint64_t>(m_id3Skip, bytes.size());
        m_id3Skip -= skip;
        m_pendingOffset += static_cast<std::int64_t>(skip);
        bytes = bytes.subspan(static_cast<size_t>(skip));
    }
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    if (!m_checkedTag) {
        if (m_pending.size() < 10)
            return true;
        m_checkedTag = true;
        if (std::memcmp(m_pending.data(), "ID3", 3) == 0) {
            const std::uint8_t* s = m_pending.data() + 6;
            // Four bytes of seven bits each: 0, 0, 2, 1 give 2 * 128 + 1 = 257. The header adds
            // 10, and a footer another 10.
            std::uint64_t size = (s[0] & 0x7F) << 21 | (s[1] & 0x7F) << 14 | (s[2] & 0x7F) << 7 | (s[3] & 0x7F);
            size += 10 + ((m_pending[5] & 0x10) ? 10 : 0);
            auto now = std::min<std::uint64_t>(size, m_pending.size());
            m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(now));
            m_pendingOffset += static_cast<std::int64_t>(now);
            m_id3Skip = size - now;
        }
    }
    drain(false, onPacket);
    return m_error.empty();
}

void Mp3FrameParser::finish(const PacketHandler& onPacket)
{
    if (m_error.empty())
        drain(true, onPacket);
}

void Mp3FrameParser::drain(bool atEnd, const PacketHandler& onPacket)
{
    size_t at = 0;
    while (at + 4 <= m_pending.size()) {
        auto header = Mp3FrameHeader::parse(m_pending.data() + at);
        if (header && m_format && !header->sameStream(*m_format))
            header.reset();
        if (!header) {
            ++at;
            // Counts only until the first frame is found; later damage is skipped without limit.
            if (!m_dataOffset && ++m_searched > kMaxSyncSearch) {
                m_error = "no MPEG audio frame in the first " + std::to_string(kMaxSyncSearch) + " bytes";
                return;
            }
            continue;
        }
        size_t end = at + header->frameBytes;
        // At the end of the stream a complete frame is accepted without a following header.
        if (end + 4 > m_pending.size() && !(atEnd && end <= m_pending.size()))
            break;  // wait for the next header (or the end) to confirm it
        if (end + 4 <= m_pending.size()) {
            auto next = Mp3FrameHeader::parse(m_pending.data() + end);
            if (!next || !next->sameStream(*header)) {
                // A false sync inside damaged data: look further on.
                ++at;
                continue;
            }
        }
        if (!m_format)
            m_format = header;
        std::int64_t offset = m_pendingOffset + static_cast<std::int64_t>(at);
        if (!m_dataOffset)
            m_dataOffset = offset;
        Packet packet { offset, header->frameBytes, static_cast<std::uint32_t>(header->samplesPerFrame),
                        static_cast<double>(header->samplesPerFrame) / header->sampleRate };
        ++m_packets;
        m_frames += static_cast<std::uint64_t>(header->samplesPerFrame);
        m_bytes += header->frameBytes;
        // The span points into m_pending and holds only during the call, so the handler must not
        // feed or seek this parser.
        if (onPacket)
            onPacket(packet, std::span<const std::uint8_t>(m_pending.data() + at, header->frameBytes));
        at = end;
    }
    // At the end, an incomplete last frame is dropped; otherwise the unconsumed bytes wait for the
    // next piece.
    if (atEnd)
        at = m_pending.size();
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(at));
    m_pendingOffset += static_cast<std::int64_t>(at);
}

}
