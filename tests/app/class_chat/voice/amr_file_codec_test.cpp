#include "app/features/class_chat/voice/amr_file_codec.h"

#include "platform/media/pcm_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace sprout {
namespace {

std::string codecTestBigEndian64(uint64_t value)
{
    std::string out;
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    return out;
}

std::string codecTestBigEndian32(uint32_t value)
{
    return codecTestBigEndian64(value).substr(4);
}

uint32_t codecTestLittle(std::string_view data, size_t offset, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(data[offset + static_cast<size_t>(i)]);
    return value;
}

// A CAF file as the recorder lays it out: "desc", "free", then "data"
// whose content starts with the 4-byte edit count.
std::string codecTestCaf(std::string_view pcm, std::string_view extraChunk = {})
{
    std::string caf = "caff";
    caf += std::string("\x00\x01\x00\x00", 4);
    caf += "desc" + codecTestBigEndian64(32) + std::string(32, '\x01');
    caf += extraChunk;
    caf += "free" + codecTestBigEndian64(16) + std::string(16, '\0');
    caf += "data" + codecTestBigEndian64(pcm.size() + 4) + std::string(4, '\0');
    caf += pcm;
    return caf;
}

std::vector<int16_t> codecTestTone(double seconds, double frequency, double amplitude)
{
    std::vector<int16_t> samples(static_cast<size_t>(seconds * 8000));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / 8000));
    return samples;
}

std::string codecTestBytes(const std::vector<int16_t>& samples)
{
    return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

double codecTestRms(std::span<const int16_t> samples)
{
    double sum = 0;
    for (int16_t s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(AmrFileCodec, FrameSizesFollowTheBitRates)
{
    const std::array<int, 8> rates { 4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200 };
    for (size_t type = 0; type < rates.size(); ++type)
        EXPECT_EQ(kAmrFrameBytes[type], static_cast<int>(std::floor(rates[type] / 50.0 / 8 + 0.5)) + 1) << type;
}

TEST(AmrFileCodec, WavToneRoundTripKeepsLengthAndEnergy)
{
    const auto tone = codecTestTone(2.0, 440, 8000);
    platform::PcmAudio audio { 8000, 1, tone };
    auto wav = platform::encodeWav(audio);
    auto amr = EncodeWAVEToAMR(std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()), 1, 16);
    ASSERT_TRUE(amr);
    ASSERT_TRUE(amr->starts_with(kAmrMagic));
    EXPECT_EQ(amr->size(), 6u + 100 * 32);  // 2 s = 100 frames, the WAV header not encoded
    for (size_t at = 6; at < amr->size(); at += 32)
        ASSERT_EQ(static_cast<uint8_t>((*amr)[at]) >> 3 & 0x0F, 7) << at;

    auto back = DecodeAMRToWAVE(*amr);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 48u + 100 * 320);
    auto decoded = platform::decodeWav(std::span(reinterpret_cast<const uint8_t*>(back->data()), back->size()), nullptr);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sampleRate, 8000);
    EXPECT_EQ(decoded->channels, 1);
    EXPECT_EQ(decoded->samples.size(), tone.size());
    // Past the codec's start-up, the tone keeps its energy within a few dB.
    const double original = codecTestRms(std::span(tone).subspan(800));
    const double roundTrip = codecTestRms(std::span(decoded->samples).subspan(800));
    EXPECT_NEAR(20 * std::log10(roundTrip / original), 0, 3);
}

TEST(AmrFileCodec, WaveHeaderIsTheFixedFortyEightBytes)
{
    std::string header;
    WriteWAVEHeader(header, 3);
    ASSERT_EQ(header.size(), 48u);
    EXPECT_EQ(header.substr(0, 4), "RIFF");
    EXPECT_EQ(codecTestLittle(header, 4, 4), 40u + 960);
    EXPECT_EQ(header.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(codecTestLittle(header, 16, 4), 20u);
    EXPECT_EQ(codecTestLittle(header, 20, 2), 1u);
    EXPECT_EQ(codecTestLittle(header, 22, 2), 1u);
    EXPECT_EQ(codecTestLittle(header, 24, 4), 8000u);
    EXPECT_EQ(codecTestLittle(header, 28, 4), 16000u);
    EXPECT_EQ(codecTestLittle(header, 32, 2), 2u);
    EXPECT_EQ(codecTestLittle(header, 34, 2), 16u);
    EXPECT_EQ(codecTestLittle(header, 36, 4), 0u);
    EXPECT_EQ(header.substr(40, 4), "data");
    EXPECT_EQ(codecTestLittle(header, 44, 4), 960u);
}

TEST(AmrFileCodec, CafRecordingEncodesWholeFramesOnly)
{
    // 16,000 bytes of PCM plus the edit count: 50 frames, 4 bytes dropped.
    auto amr = EncodeWAVEToAMR(codecTestCaf(codecTestBytes(codecTestTone(1.0, 300, 4000))), 1, 16);
    ASSERT_TRUE(amr);
    EXPECT_EQ(amr->size(), 1606u);
}

TEST(AmrFileCodec, CafHeadShapes)
{
    const std::string pcm(640, '\0');
    const std::string good = codecTestCaf(pcm);
    EXPECT_EQ(SkipCaffHead(good), good.size() - pcm.size() - 4);
    // A "chan" chunk between "desc" and "free": the file is PCM from byte 0.
    EXPECT_EQ(SkipCaffHead(codecTestCaf(pcm, "chan" + codecTestBigEndian64(12) + std::string(12, '\0'))), 0u);
    // Header ending exactly at the end of the data: nothing to encode.
    std::string headerOnly = good.substr(0, good.size() - pcm.size() - 4);
    EXPECT_EQ(SkipCaffHead(headerOnly), headerOnly.size());
    EXPECT_FALSE(EncodeWAVEToAMR(headerOnly, 1, 16));
    EXPECT_FALSE(EncodeWAVEToAMR("", 1, 16));
    // Only the low 32 bits of a size count.
    std::string highBits = good;
    highBits[12] = '\x7f';
    EXPECT_EQ(SkipCaffHead(highBits), SkipCaffHead(good));
}

TEST(AmrFileCodec, DamagedCafHeadsAreNotFollowed)
{
    const std::string good = codecTestCaf(std::string(640, '\0'));
    struct Case {
        const char* name;
        std::string data;
    };
    const std::vector<Case> cases {
        { "desc size past the end", good.substr(0, 20) },
        { "desc size huge", good.substr(0, 12) + codecTestBigEndian64(0xFFFFFFF0) + good.substr(20) },
        { "zero-sized chunk", good.substr(0, 12) + codecTestBigEndian64(0) + good.substr(20) },
        { "cut in the free header", good.substr(0, 8 + 12 + 32 + 6) },
        { "cut before the data header", good.substr(0, 8 + 12 + 32 + 12 + 16 + 4) },
        { "just the magic", "caff" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkipCaffHead(c.data), 0u) << c.name;
}

TEST(AmrFileCodec, WaveInputSkipsItsHeaderSafely)
{
    platform::PcmAudio audio { 8000, 1, std::vector<int16_t>(320, 100) };
    auto wav = platform::encodeWav(audio);
    std::string bytes(wav.begin(), wav.end());
    EXPECT_EQ(SkipCaffHead(bytes), bytes.size() - 640);
    // A chunk claiming more than there is: treated as raw PCM.
    std::string damaged = bytes.substr(0, 12) + "LIST" + std::string("\xff\xff\xff\x7f", 4) + std::string(8, '\0');
    EXPECT_EQ(SkipCaffHead(damaged), 0u);
}

TEST(AmrFileCodec, PcmLayouts)
{
    std::array<int16_t, kAmrFrameSamples> samples {};
    struct Case {
        int channels;
        int bits;
        std::string input;
        size_t length;
        int16_t first;
    };
    std::string stereo16;
    for (int i = 0; i < 160; ++i)
        stereo16 += std::string("\x00\x40\x00\x40", 4);  // 16384 + 16384 wraps to -32768
    std::string stereo8;
    for (int i = 0; i < 160; ++i)
        stereo8 += std::string("\xff\x00", 2);
    const std::vector<Case> cases {
        { 1, 16, std::string("\x34\x12", 2) + std::string(318, '\0'), 320, 0x1234 },
        { 2, 16, stereo16, 640, -16384 },
        { 1, 8, std::string(160, '\xff'), 160, 32640 },
        { 2, 8, stereo8, 320, 32640 },
    };
    for (const auto& c : cases) {
        samples.fill(7);
        EXPECT_EQ(ReadPCMFrameData(samples, c.input, c.channels, c.bits), c.length) << c.channels << "x" << c.bits;
        EXPECT_EQ(samples[0], c.first) << c.channels << "x" << c.bits;
    }
    // Another layout leaves the samples and still gives its length.
    samples.fill(7);
    EXPECT_EQ(ReadPCMFrameData(samples, std::string(1000, '\x55'), 3, 16), 960u);
    EXPECT_EQ(samples[0], 7);
    // A layout with no bytes per frame cannot loop: the magic alone.
    EXPECT_EQ(EncodePCMToAMR(std::string(1000, '\0'), 0, 16), kAmrMagic);
    EXPECT_EQ(EncodePCMToAMR(std::string(100, '\0'), 1, 16), kAmrMagic);
}

std::string codecTestFrame(uint8_t header, size_t size)
{
    return std::string(1, static_cast<char>(header)) + std::string(size - 1, '\x11');
}

TEST(AmrFileCodec, DecodingEdges)
{
    // Magic alone: the input comes back unchanged.
    EXPECT_EQ(DecodeAMRToWAVE(kAmrMagic), std::string(kAmrMagic));
    EXPECT_FALSE(DecodeAMRToWAVE(""));
    // One frame of type 7: 48 + 320 bytes.
    auto one = DecodeAMRToWAVE(std::string(kAmrMagic) + codecTestFrame(0x3C, 32));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size(), 368u);
    // A first frame cut short, or of a type with no size: input unchanged.
    const std::string cut = std::string(kAmrMagic) + codecTestFrame(0x3C, 32).substr(0, 20);
    EXPECT_EQ(DecodeAMRToWAVE(cut), cut);
    const std::string noType = std::string(kAmrMagic) + std::string(1, '\x44') + std::string(40, '\0');
    EXPECT_EQ(DecodeAMRToWAVE(noType), noType);
    // A last frame that does not end within the data is not read.
    auto partialLast = DecodeAMRToWAVE(std::string(kAmrMagic) + codecTestFrame(0x3C, 32) + codecTestFrame(0x3C, 32).substr(0, 31));
    ASSERT_TRUE(partialLast);
    EXPECT_EQ(partialLast->size(), 368u);
}

TEST(AmrFileCodec, LaterFramesAreFoundByTheFirstHeaderByte)
{
    // A type-4 frame (20 bytes, header 0x24) between frames of type 7 is
    // passed over byte by byte until the next 0x3C.
    const std::string data = std::string(kAmrMagic) + codecTestFrame(0x3C, 32) + codecTestFrame(0x24, 20) + codecTestFrame(0x3C, 32);
    auto wav = DecodeAMRToWAVE(data);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->size(), 48u + 2 * 320);
    EXPECT_EQ(codecTestLittle(*wav, 44, 4), 640u);
}

std::string codecTest3gp(uint32_t ftypSize, std::string_view frames, int64_t mdatSizeDelta = 0)
{
    std::string data = codecTestBigEndian32(ftypSize) + "ftyp" + std::string(ftypSize - 8, 'x');
    data += codecTestBigEndian32(static_cast<uint32_t>(static_cast<int64_t>(frames.size()) + 8 + mdatSizeDelta)) + "mdat";
    data += frames;
    return data;
}

TEST(AmrFileCodec, ThreeGpUnwrapping)
{
    const std::string frames = codecTestFrame(0x3C, 32) + codecTestFrame(0x3C, 32);
    // An ftyp box of 24 bytes: the frames start 8 bytes into the box at 24.
    auto unwrapped = fuckAndroid3GP(codecTest3gp(24, frames));
    EXPECT_EQ(unwrapped, std::string(kAmrMagic) + frames);
    auto wav = DecodeAMRToWAVE(codecTest3gp(24, frames));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->size(), 48u + 640);
    // 49 bytes: unchanged, and decoding answers nothing.
    const std::string short3gp = codecTest3gp(24, frames).substr(0, 49);
    EXPECT_EQ(fuckAndroid3GP(short3gp), short3gp);
    EXPECT_FALSE(DecodeAMRToWAVE(short3gp));
    // A WAV is neither AMR nor 3GP.
    platform::PcmAudio audio { 8000, 1, std::vector<int16_t>(400, 1) };
    auto wavFile = platform::encodeWav(audio);
    EXPECT_FALSE(DecodeAMRToWAVE(std::string(wavFile.begin(), wavFile.end())));
}

TEST(AmrFileCodec, DamagedThreeGpNeverReadsPastTheData)
{
    const std::string frames = codecTestFrame(0x3C, 32) + codecTestFrame(0x3C, 32);
    // The media box claims far more than is there: what is there is read.
    auto longBox = fuckAndroid3GP(codecTest3gp(24, frames, 100000));
    EXPECT_EQ(longBox, std::string(kAmrMagic) + frames);
    // A box size below its own header: no frames.
    EXPECT_EQ(fuckAndroid3GP(codecTest3gp(24, frames, -static_cast<int64_t>(frames.size()) - 6)), std::string(kAmrMagic));
    // The ftyp box claims to end past the data: unchanged.
    std::string hugeFtyp = codecTest3gp(24, frames);
    hugeFtyp.replace(0, 4, codecTestBigEndian32(0xFFFFFFF0));
    EXPECT_EQ(fuckAndroid3GP(hugeFtyp), hugeFtyp);
    EXPECT_FALSE(DecodeAMRToWAVE(hugeFtyp));
    // A tiny ftyp size starts the next box at 16.
    std::string tinyFtyp = codecTest3gp(24, frames);
    tinyFtyp.replace(0, 4, codecTestBigEndian32(3));
    EXPECT_TRUE(fuckAndroid3GP(tinyFtyp).starts_with(kAmrMagic));
}

TEST(AmrFileCodec, ReadsBigEndianSixtyFourBits)
{
    const std::array<uint8_t, 8> bytes { 0, 0, 0, 1, 0, 0, 0, 2 };
    EXPECT_EQ(readSint64(bytes), (int64_t(1) << 32) + 2);
}

}
}
