/*
 * Tests sound from bytes to output: WAV and MP3 decoding, splitting an MP3 stream into frames,
 * playing, recording, the audio session, reading over HTTP and the output queue. The frame parser
 * links the streaming parts, as the packets it hands to a callback are fed to the decoder in one
 * test and copied into queue buffers in another. Player and recorder tests share a fixture with a
 * virtual clock, so their time moves only when a test advances it. The queue test has no such
 * clock and waits on a condition variable instead.
 */
#include "platform/media/audio_output_queue.h"
#include "platform/media/audio_player.h"
#include "platform/media/audio_recorder.h"
#include "platform/media/audio_session.h"
#include "platform/media/http_read_stream.h"
#include "platform/media/mp3_frame_parser.h"
#include "platform/media/pcm_audio.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/permissions.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"

#include "support/fake_backend.h"
#include "support/media_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Gives a view of the string's own bytes without copying, so the string must outlive the span.
std::span<const std::uint8_t> audioBytes(const std::string& text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

PcmAudio audioTone(double seconds, int rate, int channels)
{
    PcmAudio audio;
    audio.sampleRate = rate;
    audio.channels = channels;
    audio.samples = fixtures::toneSamples(seconds, rate, channels);
    return audio;
}

// Uses EXPECT because ASSERT can't be used in a function that returns a value; the path is
// returned even when the write failed.
std::filesystem::path audioWriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    auto path = platform::dataHome() / name;
    EXPECT_TRUE(platform::writeFileAtomically(path, { reinterpret_cast<const char*>(bytes.data()), bytes.size() }));
    return path;
}

// Takes each tone through encoding, type sniffing and the player, then compares lengths. WAV must
// match exactly, as each length is a whole number of samples (0.75 s at 44100 Hz is 33075), while
// MP3 is held to a range.
TEST(AudioDecodingTest, Mp3AndWavDurationsAgreeWithWhatWasMade)
{
    struct Case {
        bool mp3;
        double seconds;
        int rate;
        int channels;
    };
    const Case cases[] = {
        { true, 3.0, 44100, 2 }, { true, 1.5, 22050, 1 }, { true, 2.0, 8000, 1 },
        { false, 2.5, 8000, 1 }, { false, 0.75, 44100, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + (c.mp3 ? " s mp3 @" : " s wav @") + std::to_string(c.rate));
        std::vector<std::uint8_t> bytes =
            c.mp3 ? fixtures::encodeToneMp3(c.seconds, c.rate, c.channels, 64000) : platform::encodeWav(audioTone(c.seconds, c.rate, c.channels));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(platform::sniffAudioFileType(bytes), c.mp3 ? platform::AudioFileType::Mp3 : platform::AudioFileType::Wav);
        NSError error;
        auto player = AVAudioPlayer::initWithData(bytes, &error);
        ASSERT_TRUE(player) << error.localizedDescription;
        EXPECT_EQ(player->numberOfChannels(), c.channels);
        EXPECT_EQ(player->audio().sampleRate, c.rate);
        if (!c.mp3) {
            EXPECT_DOUBLE_EQ(player->duration(), c.seconds);
            continue;
        }
        // The encoder pads to whole frames and adds its delay: at most two
        // frames longer.
        double frameSeconds = (c.rate >= 32000 ? 1152.0 : 576.0) / c.rate;
        // A frame holds 1152 samples from 32000 Hz up and 576 below, so it lasts about 26 ms at
        // 44100 and 22050 Hz but 72 ms at 8000 Hz. The tolerance grows with it.
        EXPECT_GE(player->duration(), c.seconds);
        EXPECT_LE(player->duration(), c.seconds + 3 * frameSeconds);

        // The frame parser finds the same length without decoding.
        Mp3FrameParser parser;
        // With a null callback the parser still counts frames, which is all that the duration and
        // bit rate need.
        ASSERT_TRUE(parser.parseBytes(bytes, nullptr));
        parser.finish(nullptr);
        EXPECT_NEAR(parser.duration(), player->duration(), frameSeconds + 1e-9);
        EXPECT_EQ(parser.format()->sampleRate, c.rate);
        EXPECT_NEAR(parser.averageBitRate(), 64000, 2000);
    }
}

TEST(AudioDecodingTest, WavReadsEveryPcmWidthAndRefusesWhatItCannotPlay)
{
    // Builds a mono 8000 Hz WAV by hand so that widths and tags encodeWav isn't asked for can be
    // tried. The RIFF size stays zero, so decoding must not depend on it. Without the format
    // chunk, the data chunk comes straight after WAVE.
    auto wav = [](std::uint16_t tag, std::uint16_t bits, std::vector<std::uint8_t> data, bool withFormat = true) {
        std::vector<std::uint8_t> out { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E' };
        // WAV numbers are little-endian: the low byte goes first, and put32 sends the low half
        // first for the same reason.
        auto put16 = [&](std::uint16_t v) { out.push_back(v & 0xFF); out.push_back(v >> 8); };
        auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
        if (withFormat) {
            out.insert(out.end(), { 'f', 'm', 't', ' ' });
            put32(16); put16(tag); put16(1); put32(8000); put32(8000u * bits / 8); put16(bits / 8); put16(bits);
        }
        out.insert(out.end(), { 'd', 'a', 't', 'a' });
        put32(static_cast<std::uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
        return out;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::int16_t> samples;  // empty: refused
    };
    // Eight-bit samples are unsigned around 0x80, so 0xFF becomes 127 << 8 and 0x00 becomes
    // -32768. The 24-bit sample loses its lowest byte, 0x99. The float bytes read 0x3F000000,
    // which is 0.5, and 0.5 * 32768 gives 16384. Three bytes of 16-bit data hold one whole sample,
    // and the odd byte is dropped.
    const Case cases[] = {
        { "8-bit", wav(1, 8, { 0x80, 0xFF, 0x00 }), { 0, 127 << 8, -32768 } },
        { "16-bit", wav(1, 16, { 0x34, 0x12, 0x00, 0x80 }), { 0x1234, -32768 } },
        { "24-bit keeps the top bytes", wav(1, 24, { 0x99, 0x34, 0x12 }), { 0x1234 } },
        { "float", wav(3, 32, { 0x00, 0x00, 0x00, 0x3F }), { 16384 } },
        { "cut short keeps whole frames", wav(1, 16, { 0x01, 0x00, 0x02 }), { 1 } },
        { "compressed", wav(2, 4, { 1, 2 }), {} },
        { "data before format", wav(1, 16, { 1, 0 }, false), {} },
        { "not RIFF", { 'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0 }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NSError error;
        auto audio = platform::decodeWav(c.bytes, &error);
        if (c.samples.empty()) {
            EXPECT_FALSE(audio);
            EXPECT_FALSE(error.localizedDescription.empty());
            // The player has to refuse the same bytes, so a decoding failure isn't hidden behind
            // an empty sound.
            EXPECT_FALSE(AVAudioPlayer::initWithData(c.bytes, &error));
        } else {
            ASSERT_TRUE(audio) << error.localizedDescription;
            EXPECT_EQ(audio->samples, c.samples);
        }
    }
}

// Parses one stream in five chunk sizes. The first pass takes it whole and becomes the reference,
// and each later pass must give packets with the same offsets and sizes.
TEST(Mp3FrameParserTest, FindsTheSameFramesWhateverTheChunksAfterATagAndJunk)
{
    auto mp3 = fixtures::encodeToneMp3(2.0, 44100, 2, 128000);
    ASSERT_FALSE(mp3.empty());
    // A 300-byte ID3v2 tag, then junk that is no frame.
    std::vector<std::uint8_t> stream { 'I', 'D', '3', 4, 0, 0, 0, 0, 2, 34 };
    // The tag size is stored seven bits to a byte: 2 * 128 + 34 = 290, plus the 10-byte header
    // makes 300. The ten zeros beyond that and the five bytes added next are junk, so the first
    // frame starts at 315.
    stream.resize(300 + 10, 0);
    // The last pair has all the sync bits set but a reserved layer value, so looking for sync bits
    // alone would find a false frame here.
    stream.insert(stream.end(), { 0xFF, 0x00, 0x12, 0xFF, 0xE1 });
    stream.insert(stream.end(), mp3.begin(), mp3.end());

    std::vector<Mp3FrameParser::Packet> reference;
    for (size_t chunk : { stream.size(), size_t { 1 }, size_t { 7 }, size_t { 417 }, size_t { 4096 } }) {
        SCOPED_TRACE(chunk);
        Mp3FrameParser parser;
        std::vector<Mp3FrameParser::Packet> packets;
        std::vector<std::uint8_t> joined;
        size_t maxHeld = 0;
        auto collect = [&](const Mp3FrameParser::Packet& p, std::span<const std::uint8_t> bytes) {
            packets.push_back(p);
            joined.insert(joined.end(), bytes.begin(), bytes.end());
        };
        for (size_t at = 0; at < stream.size(); at += chunk) {
            ASSERT_TRUE(parser.parseBytes(std::span(stream).subspan(at, std::min(chunk, stream.size() - at)), collect));
            maxHeld = std::max(maxHeld, parser.bufferedBytes());
        }
        // The same callback goes to finish, so a last frame still held back also counts in the
        // comparison.
        parser.finish(collect);
        EXPECT_EQ(parser.dataOffset(), 315);
        // Equal bytes mean that no junk was handed on and that no frame was lost, doubled or cut
        // at a chunk edge.
        EXPECT_EQ(joined, mp3);
        // Shows that the parser lets go of what it has handed out: fed byte by byte, it may hold
        // at most 2 * 1441 + 1 = 2883 bytes after a call, however long the stream is.
        EXPECT_LE(maxHeld, 2 * 1441 + chunk);
        if (reference.empty()) {
            reference = packets;
            continue;
        }
        ASSERT_EQ(packets.size(), reference.size());
        for (size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i].offset, reference[i].offset);
            EXPECT_EQ(packets[i].size, reference[i].size);
        }
    }
    EXPECT_EQ(reference.front().frames, 1152u);
    EXPECT_DOUBLE_EQ(reference.front().duration, 1152.0 / 44100);
}

TEST(Mp3FrameParserTest, GivesUpOnDataThatHoldsNoFrame)
{
    Mp3FrameParser parser;
    // The letter a is 0x61 and a frame must begin with 0xFF, so no position can match and the
    // search runs past its limit.
    std::vector<std::uint8_t> text(Mp3FrameParser::kMaxSyncSearch + 100, 'a');
    EXPECT_FALSE(parser.parseBytes(text, nullptr));
    EXPECT_FALSE(parser.error().empty());
    EXPECT_FALSE(parser.dataOffset());
}

// Decodes one file twice, in one go and packet by packet through the parser, and compares the
// lengths. One decoder serves all packets, because MP3 frames can depend on data from earlier
// ones.
TEST(Mp3DecoderTest, DecodesPacketByPacketAsTheyArrive)
{
    auto mp3 = fixtures::encodeToneMp3(1.0, 44100, 1, 96000);
    NSError error;
    auto whole = platform::decodeMp3(mp3, &error);
    ASSERT_TRUE(whole) << error.localizedDescription;

    platform::Mp3Decoder decoder;
    PcmAudio streamed;
    Mp3FrameParser parser;
    bool ok = true;
    auto feed = [&](const Mp3FrameParser::Packet&, std::span<const std::uint8_t> bytes) {
        // After the first failure the remaining packets are skipped, so the error still describes
        // the packet that failed.
        ok = ok && decoder.decode(bytes, streamed, &error);
    };
    ASSERT_TRUE(parser.parseBytes(mp3, feed));
    parser.finish(feed);
    ASSERT_TRUE(ok) << error.localizedDescription;
    EXPECT_EQ(streamed.sampleRate, 44100);
    EXPECT_EQ(streamed.channels, 1);
    // Feeding stops at the last whole frame; mpg123 may keep the final one
    // until it sees more data.
    EXPECT_GE(streamed.frameCount(), whole->frameCount() - 1152);
    EXPECT_LE(streamed.frameCount(), whole->frameCount());
}

// Installs a fresh virtual clock for each test and resets the main run loop afterwards, so work
// left by one test can't run in the next. The recorder's input and permission are process-wide, so
// they are cleared both before and after.
class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forgetRecorderInput();
        clock = platform::VirtualClock::install();
    }
    void TearDown() override
    {
        platform::RunLoop::main().resetForTesting();
        forgetRecorderInput();
    }

    // The recorder hears what the input setting and the microphone switch
    // say; an earlier test's denied microphone would make it hear silence.
    static void forgetRecorderInput()
    {
        platform::Settings::shared().clear(AVAudioRecorder::kInputFileSetting);
        platform::Permissions::shared().setAuthorizationStatus(platform::PermissionKind::Microphone,
                                                               platform::AuthorizationStatus::NotDetermined);
    }

    std::shared_ptr<platform::VirtualClock> clock;
};

// Keeps what the player reports. The position is read inside the callback, which shows whether the
// player had already rewound by then; -1 means that the callback hasn't run.
struct AudioPlayerRecorder final : platform::AVAudioPlayerDelegate {
    void audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool successfully) override
    {
        finished.push_back(successfully);
        timeAtFinish = player.currentTime();
    }
    void audioPlayerDecodeErrorDidOccur(AVAudioPlayer&, const NSError& error) override
    {
        decodeErrors.push_back(error.localizedDescription);
    }
    std::vector<bool> finished;
    std::vector<std::string> decodeErrors;
    double timeAtFinish { -1 };
};

TEST_F(AudioPlayerTest, TimeRunsOnTheRunLoopClockThroughPauseSeekAndEnd)
{
    auto path = audioWriteFile("tone.mp3", fixtures::encodeToneMp3(3.0, 44100, 2));
    NSError error;
    auto player = AVAudioPlayer::initWithContentsOfURL(path, &error);
    ASSERT_TRUE(player) << error.localizedDescription;
    auto sink = std::make_shared<platform::NullAudioSink>();
    player->setSink(sink);
    auto delegate = std::make_shared<AudioPlayerRecorder>();
    player->setDelegate(delegate);
    // Encoder padding makes the sound a little longer than 3 s, so the seek below counts back from
    // the real length.
    double duration = player->duration();

    ASSERT_TRUE(player->play());
    clock->advance(std::chrono::milliseconds(1500));
    EXPECT_NEAR(player->currentTime(), 1.5, 1e-6);
    player->pause();
    clock->advance(std::chrono::seconds(10));
    EXPECT_NEAR(player->currentTime(), 1.5, 1e-6);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(delegate->finished.empty());

    // Seeking while paused leaves half a second to play: after 499 ms the player is still running,
    // and 2 ms more take it past the end. With the 1.5 s from before, that makes 2.0 s for the
    // sink.
    player->setCurrentTime(duration - 0.5);
    player->play();
    clock->advance(std::chrono::milliseconds(499));
    EXPECT_TRUE(player->isPlaying());
    clock->advance(std::chrono::milliseconds(2));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(delegate->finished, std::vector<bool> { true });
    EXPECT_EQ(delegate->timeAtFinish, 0.0);
    // What was played reached the sink, the skipped part did not.
    EXPECT_NEAR(sink->secondsWritten(), 2.0, 0.01);
}

// The sound is 1 s long with its first 4000 samples, half a second, silenced. The clock stops at
// 0.3 s in the silence, at 0.8 s in the tone, at 1.5 s in the second round and at 2.1 s after the
// end.
TEST_F(AudioPlayerTest, LoopsAndMetersFollowTheSound)
{
    PcmAudio quietThenLoud = audioTone(1.0, 8000, 1);
    for (size_t i = 0; i < 4000; ++i)
        quietThenLoud.samples[i] = 0;
    auto player = std::make_shared<AVAudioPlayer>(quietThenLoud);
    auto delegate = std::make_shared<AudioPlayerRecorder>();
    player->setDelegate(delegate);
    player->setMeteringEnabled(true);
    // The number counts repeats, so 1 means two rounds and 2 s in all.
    player->setNumberOfLoops(1);
    player->play();
    clock->advance(std::chrono::milliseconds(300));
    player->updateMeters();
    // Silence has no finite decibel value, so the meter gives its floor of -160.
    EXPECT_EQ(player->peakPowerForChannel(0), -160.0f);
    clock->advance(std::chrono::milliseconds(500));
    player->updateMeters();
    EXPECT_NEAR(player->peakPowerForChannel(0), 20 * std::log10(0.4), 0.5);
    // The average lies below the peak, because a tone spends most of its time under its highest
    // level.
    EXPECT_LT(player->averagePowerForChannel(0), player->peakPowerForChannel(0));
    clock->advance(std::chrono::milliseconds(700));
    EXPECT_TRUE(player->isPlaying());  // the second time round
    EXPECT_NEAR(player->currentTime(), 0.5, 1e-6);
    clock->advance(std::chrono::milliseconds(600));
    // One report for the whole playback, not one for each round.
    EXPECT_EQ(delegate->finished.size(), 1u);
}

// The player gets half a second of decoded sound together with the error that ended the decoding.
// The error must wait until that sound has played, and it replaces the finished report.
TEST_F(AudioPlayerTest, SoundDamagedPartWayPlaysUpToTheDamageThenReportsIt)
{
    auto player = std::make_shared<AVAudioPlayer>(audioTone(0.5, 8000, 1),
                                                  NSError { platform::kAudioErrorDomain, 11, "MP3 decoding failed" });
    auto delegate = std::make_shared<AudioPlayerRecorder>();
    player->setDelegate(delegate);
    player->setNumberOfLoops(3);  // damage is not looped over
    player->play();
    clock->advance(std::chrono::milliseconds(499));
    EXPECT_TRUE(delegate->decodeErrors.empty());
    // Four rounds would take 2 s, so this also goes past the end of any repeats.
    clock->advance(std::chrono::seconds(2));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(delegate->finished.empty());
    EXPECT_EQ(delegate->decodeErrors, std::vector<std::string> { "MP3 decoding failed" });
}

struct AudioRecorderWatcher final : platform::AVAudioRecorderDelegate {
    void audioRecorderDidFinishRecording(AVAudioRecorder&, bool successfully) override { results.push_back(successfully); }
    std::vector<bool> results;
};

TEST_F(AudioPlayerTest, RecorderWritesEightKilohertzMonoWavFromTheInputFileThenSilence)
{
    // The "microphone": 1 s of a stereo tone at 16 kHz.
    auto input = audioWriteFile("speech.wav", platform::encodeWav(audioTone(1.0, 16000, 2)));
    platform::Settings::shared().set(AVAudioRecorder::kInputFileSetting, input.string());
    auto out = platform::dataHome() / "rec.caf";
    NSError error;
    // Empty settings mean the defaults, which the checks on the written file show to be 8000 Hz,
    // mono, 16 bits.
    auto recorder = AVAudioRecorder::initWithURL(out, {}, &error);
    ASSERT_TRUE(recorder);
    auto watcher = std::make_shared<AudioRecorderWatcher>();
    recorder->setDelegate(watcher);
    recorder->setMeteringEnabled(true);

    ASSERT_TRUE(recorder->record());
    clock->advance(std::chrono::milliseconds(800));
    recorder->updateMeters();
    EXPECT_NEAR(recorder->peakPowerForChannel(0), 20 * std::log10(0.4), 0.5);
    recorder->pause();
    clock->advance(std::chrono::seconds(5));  // not heard
    // Recording again after a pause goes on in the same file: 0.8 s and 0.7 s make 1.5 s, and the
    // 5 s between them don't count.
    ASSERT_TRUE(recorder->record());
    clock->advance(std::chrono::milliseconds(700));
    recorder->updateMeters();
    EXPECT_EQ(recorder->peakPowerForChannel(0), -160.0f);  // past the input's end
    EXPECT_NEAR(recorder->currentTime(), 1.5, 1e-6);
    recorder->stop();
    EXPECT_EQ(watcher->results, std::vector<bool> { true });

    auto written = platform::readFileContents(out);
    ASSERT_TRUE(written);
    auto audio = platform::decodeWav(audioBytes(*written), &error);
    ASSERT_TRUE(audio) << error.localizedDescription;
    EXPECT_EQ(audio->sampleRate, 8000);
    EXPECT_EQ(audio->channels, 1);
    EXPECT_EQ(audio->frameCount(), 12000);
    // 1.5 s at 8000 Hz is 12000 samples of two bytes, 24000 bytes, after a 44-byte header. The
    // file is WAV despite its name ending in .caf.
    EXPECT_EQ(written->size(), 44u + 24000u);
    auto expected = platform::convertPcm(audioTone(1.0, 16000, 2), 8000, 1);
    // The input's 1 s gives 8000 samples, which must match without a gap or jump where the pause
    // was. The 4000 samples after them are silence.
    EXPECT_TRUE(std::equal(expected.samples.begin(), expected.samples.end(), audio->samples.begin()));
    EXPECT_TRUE(std::all_of(audio->samples.begin() + 8000, audio->samples.end(), [](auto s) { return s == 0; }));

    EXPECT_TRUE(recorder->deleteRecording());
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A missing input or a refused microphone doesn't make recording fail; it still writes a file of
// the right length, filled with zeros. Formats it can't write are refused at creation.
TEST_F(AudioPlayerTest, RecorderHearsSilenceWithoutInputOrPermissionAndRefusesOddFormats)
{
    auto input = audioWriteFile("speech.wav", platform::encodeWav(audioTone(1.0, 8000, 1)));
    struct Case {
        const char* name;
        std::string inputSetting;
        platform::AuthorizationStatus microphone;
    };
    const Case cases[] = {
        { "no input set", "", platform::AuthorizationStatus::Authorized },
        { "input unreadable", (platform::dataHome() / "missing.wav").string(), platform::AuthorizationStatus::Authorized },
        { "microphone denied", input.string(), platform::AuthorizationStatus::Denied },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Settings::shared().set(AVAudioRecorder::kInputFileSetting, c.inputSetting);
        platform::Permissions::shared().setAuthorizationStatus(platform::PermissionKind::Microphone, c.microphone);
        auto out = platform::dataHome() / "silence.wav";
        auto recorder = AVAudioRecorder::initWithURL(out, {}, nullptr);
        ASSERT_TRUE(recorder->record());
        clock->advance(std::chrono::milliseconds(250));
        recorder->stop();
        auto written = platform::readFileContents(out);
        ASSERT_TRUE(written);
        auto audio = platform::decodeWav(audioBytes(*written), nullptr);
        ASSERT_TRUE(audio);
        // 250 ms at 8000 Hz is 2000 frames.
        EXPECT_EQ(audio->frameCount(), 2000);
        EXPECT_TRUE(std::all_of(audio->samples.begin(), audio->samples.end(), [](auto s) { return s == 0; }));
    }

    NSError error;
    EXPECT_FALSE(AVAudioRecorder::initWithURL("x.wav", { 8000, 1, 8 }, &error));
    EXPECT_FALSE(AVAudioRecorder::initWithURL("x.wav", { 96000, 1, 16 }, &error));
    EXPECT_FALSE(error.localizedDescription.empty());
    // Creating the recorder doesn't touch the folder, so a missing one shows only when recording
    // starts.
    auto nowhere = AVAudioRecorder::initWithURL(platform::dataHome() / "no-folder" / "x.wav", {}, nullptr);
    EXPECT_FALSE(nowhere->record());
}

TEST(AudioSessionTest, InterruptionsDeactivateTheSessionAndAreAnnounced)
{
    auto& session = platform::AVAudioSession::sharedInstance();
    // The session is shared by the whole process, so state and call log from earlier tests must go
    // first. The check on the first log entry depends on it.
    session.resetForTesting();
    std::vector<int> seen;
    // Only the address of this variable matters: it identifies the observer when it is removed.
    int owner = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &owner, platform::AVAudioSessionInterruptionNotification,
        [&](const platform::Notification& n) { seen.push_back(n.userInfo.at(platform::AVAudioSessionInterruptionTypeKey)); });

    ASSERT_TRUE(session.setCategory(platform::AVAudioSessionCategoryPlayAndRecord, 12));
    EXPECT_EQ(session.currentRoute(), "Receiver");
    ASSERT_TRUE(session.overrideOutputAudioPort(platform::AVAudioSessionPortOverride::Speaker));
    EXPECT_EQ(session.currentRoute(), "Speaker");
    ASSERT_TRUE(session.setActive(true));

    session.raiseInterruption(platform::AVAudioSessionInterruptionType::Began);
    EXPECT_FALSE(session.isActive());
    NSError error;
    // While an interruption lasts, the session refuses to become active. Its end doesn't activate
    // it again; the caller has to ask.
    EXPECT_FALSE(session.setActive(true, &error));
    session.raiseInterruption(platform::AVAudioSessionInterruptionType::Ended);
    EXPECT_TRUE(session.setActive(true));
    // Began arrives as 1 and Ended as 0, and both are delivered without running the run loop.
    EXPECT_EQ(seen, (std::vector<int> { 1, 0 }));

    EXPECT_FALSE(session.setCategory("AVAudioSessionCategoryLoud", 0, &error));
    // A refused category leaves the earlier one in force.
    EXPECT_EQ(session.category(), platform::AVAudioSessionCategoryPlayAndRecord);
    EXPECT_EQ(session.callLog().front(), "setCategory:AVAudioSessionCategoryPlayAndRecord:12");
    // The observer holds references to locals of this test, so it must be removed before they go
    // out of scope.
    platform::NotificationCenter::defaultCenter().removeObserver(&owner);
}

TEST(HttpReadStreamTest, ReadsARangeThroughABoundedBufferAndReportsFailures)
{
    FakeBackend server;
    server.setRejectUnsigned(false);
    std::string body(1 << 20, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7);
    ScriptedReply reply = ScriptedReply::text(body, 206, "audio/mpeg");
    server.on("GET", "/song.mp3", reply);

    // Starts at byte 4096 and buffers at most 16 KiB of a 1 MiB body, so the transfer has to wait
    // for the reader many times. The scripted reply ignores the range and sends the whole body,
    // which is why all of it is expected back.
    platform::HttpReadStream stream(server.baseUrl() + "/song.mp3", 4096, 16 * 1024);
    ASSERT_TRUE(stream.open());
    EXPECT_EQ(stream.responseStatusCode(), 206);
    EXPECT_EQ(stream.responseHeaders()["content-type"], "audio/mpeg");
    std::string received;
    std::uint8_t chunk[3000];
    for (;;) {
        // A negative count is a failure and zero is the end; anything else is how much of the
        // chunk was filled, which may be less than asked for.
        auto count = stream.read(chunk, sizeof chunk);
        ASSERT_GE(count, 0);
        if (count == 0)
            break;
        received.append(reinterpret_cast<char*>(chunk), static_cast<size_t>(count));
    }
    EXPECT_EQ(received, body);
    EXPECT_EQ(stream.status(), platform::HttpReadStream::Status::AtEnd);
    EXPECT_EQ(server.lastRequest().header("Range"), "bytes=4096-");
    EXPECT_LE(stream.peakBufferedBytes(), 16u * 1024);

    struct Case {
        std::string url;
        std::int64_t code;
    };
    const Case failures[] = {
        { server.baseUrl() + "/missing.mp3", platform::kNSURLErrorResourceUnavailable },
        { "file:///etc/passwd", platform::kNSURLErrorUnsupportedURL },
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.url);
        platform::HttpReadStream failing(c.url);
        // The result of open isn't checked here, as the failure must show in read and error in
        // either case.
        failing.open();
        EXPECT_EQ(failing.read(chunk, sizeof chunk), -1);
        ASSERT_TRUE(failing.error());
        EXPECT_EQ(failing.error()->code, c.code);
    }
}

// The 4 MiB body can't fit in the 16 KiB buffer, so the transfer is still under way when the
// stream is closed. A later read gives 0 as at a normal end, and only the status tells the two
// apart.
TEST(HttpReadStreamTest, CloseReleasesAReaderAndTheTransfer)
{
    FakeBackend server;
    server.setRejectUnsigned(false);
    server.on("GET", "/big", ScriptedReply::text(std::string(4 << 20, 'x'), 200, "audio/mpeg"));
    platform::HttpReadStream stream(server.baseUrl() + "/big", 0, 16 * 1024);
    ASSERT_TRUE(stream.open());
    std::uint8_t chunk[100];
    ASSERT_GT(stream.read(chunk, sizeof chunk), 0);
    stream.close();
    EXPECT_EQ(stream.read(chunk, sizeof chunk), 0);
    EXPECT_EQ(stream.status(), platform::HttpReadStream::Status::Closed);
}

}
}

namespace sprout {
namespace {

// Streams an MP3 through four 512-byte buffers that go round between the test and the queue. The
// sound is about 12000 bytes, so each buffer has to come back for the rest to be played.
TEST(AudioOutputQueueTest, PlaysQueuedPacketsIntoTheSinkAndHandsEveryBufferBack)
{
    auto mp3 = fixtures::encodeToneMp3(3.0, 22050, 1, 32000);
    auto sink = std::make_shared<platform::NullAudioSink>();
    platform::AudioOutputQueue queue(sink);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> free;
    for (int i = 0; i < 4; ++i)
        free.push_back(queue.allocateBuffer(512));
    // Buffers come back while the test is blocked waiting for one, so the free list is shared
    // between threads and is touched under the mutex.
    queue.onBufferComplete = [&](int buffer) {
        std::lock_guard lock(mutex);
        free.push_back(buffer);
        changed.notify_all();
    };
    auto takeFree = [&] {
        std::unique_lock lock(mutex);
        // Waiting releases the mutex, which lets the callback add a buffer. The time limit turns a
        // queue that hands nothing back into a failure instead of a hang.
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return !free.empty(); }));
        int buffer = free.back();
        free.pop_back();
        return buffer;
    };
    // Packets are copied into the buffers whole, as the streaming player does.
    int current = takeFree();
    size_t filled = 0;
    Mp3FrameParser parser;
    auto onPacket = [&](const Mp3FrameParser::Packet&, std::span<const std::uint8_t> bytes) {
        // A packet that doesn't fit goes into the next buffer and isn't split. Frames here are
        // about 104 bytes, so four fill some 418 bytes and a fifth would pass 512.
        if (filled + bytes.size() > 512) {
            // Once enqueued, a buffer belongs to the queue until the callback returns it, so
            // another is taken before any more bytes are written.
            ASSERT_TRUE(queue.enqueueBuffer(current, filled));
            current = takeFree();
            filled = 0;
        }
        std::copy(bytes.begin(), bytes.end(), queue.bufferData(current).begin() + static_cast<std::ptrdiff_t>(filled));
        filled += bytes.size();
    };
    queue.start();
    ASSERT_TRUE(parser.parseBytes(mp3, onPacket));
    parser.finish(onPacket);
    // The last buffer is only partly filled, so the callback never sent it. The flush that follows
    // returns once everything queued has been played.
    ASSERT_TRUE(queue.enqueueBuffer(current, filled));
    queue.flush();

    EXPECT_EQ(queue.buffersInUse(), 0u);
    EXPECT_LE(queue.peakBuffersInUse(), 4u);
    EXPECT_EQ(queue.allocatedBytes(), 4u * 512);
    // All but the frame mpg123 keeps for lack of a following one is played.
    EXPECT_NEAR(queue.currentTime(), parser.duration(), 2 * 576.0 / 22050);
    EXPECT_NEAR(sink->secondsWritten(), queue.currentTime(), 1e-9);
    // An unknown buffer number and a size beyond the 512 allocated bytes are both refused.
    EXPECT_FALSE(queue.enqueueBuffer(99, 1));
    EXPECT_FALSE(queue.enqueueBuffer(0, 100000));

    // Stopping hands back what was queued but not played.
    queue.pause();
    {
        std::lock_guard lock(mutex);
        // Emptied so that the list holds only what stop hands back, which must be buffers 1 and 2
        // in the order they were queued.
        free.clear();
    }
    ASSERT_TRUE(queue.enqueueBuffer(1, 10));
    // Asked while paused: while playing, the sink may hand it back between
    // the two calls.
    EXPECT_FALSE(queue.enqueueBuffer(1, 10));  // already queued
    ASSERT_TRUE(queue.enqueueBuffer(2, 10));
    queue.stop();
    EXPECT_EQ(queue.buffersInUse(), 0u);
    std::lock_guard lock(mutex);
    EXPECT_EQ(free, (std::vector<int> { 1, 2 }));
}

}
}
