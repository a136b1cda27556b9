/*
 * Runs AudioStreamer end to end against a local HTTP server and a sink that counts what it is
 * given. StreamerServer answers with a generated tone; the fixture ties each streamer to one sink
 * and collects its state reports in one list. Reports arrive through the main run loop, so the
 * tests run the loop until the list ends in the wanted state, then check the list, the sink and
 * the recorded requests. Tests that loop over several streamers clear the shared list for each.
 */
#include "app/common/media/audio_streamer.h"

#include "demo/loopback_server.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/audio_session.h"
#include "platform/media/audio_sink.h"

#include "support/media_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// Encodes each clip length once and keeps it. At 128000 bits a second a clip takes about 16000
// bytes for each second, which the byte figures in the tests rest on. The returned reference stays
// valid when more lengths are added, because a std::map does not move its elements.
const std::vector<std::uint8_t>& streamerClip(double seconds)
{
    static std::map<double, std::vector<std::uint8_t>> clips;
    auto& clip = clips[seconds];
    if (clip.empty())
        clip = fixtures::encodeToneMp3(seconds, 44100, 2, 128000);
    return clip;
}

// Serves one MP3 at "/music.mp3" (with byte ranges), an empty body at
// "/empty.mp3" and a 404 elsewhere; records every request.
class StreamerServer {
public:
    explicit StreamerServer(std::vector<std::uint8_t> body, std::chrono::milliseconds delay = 0ms)
        : m_body(body.begin(), body.end())
        , m_server("salt", [this, delay](const RecordedRequest& request) -> std::optional<ScriptedReply> {
            if (request.path == "/empty.mp3")
                return ScriptedReply::text("", 200, "audio/mpeg");
            if (request.path != "/music.mp3")
                return ScriptedReply::text("missing", 404);
            ScriptedReply reply = ScriptedReply::text(m_body, 200, "audio/mpeg");
            reply.delay = delay;
            // A range is read as a start only: the rest of the header is ignored and the reply
            // runs to the end of the body. With a 1000 byte body, "bytes=400-" gives status 206,
            // the last 600 bytes and "bytes 400-999/1000".
            std::string range = request.header("Range");
            if (range.starts_with("bytes=")) {
                auto start = std::stoll(range.substr(6));
                reply.status = 206;
                // The start is capped at the body size because substr throws for a position past
                // the end; a start equal to the size gives an empty body.
                reply.body = m_body.substr(static_cast<size_t>(std::min<long long>(start, static_cast<long long>(m_body.size()))));
                reply.headers.push_back({ "Content-Range", "bytes " + std::to_string(start) + "-" +
                        std::to_string(m_body.size() - 1) + "/" + std::to_string(m_body.size()) });
            }
            return reply;
        })
    {
        m_server.setRejectUnsigned(false);
    }
    std::string url(const std::string& path = "/music.mp3") const { return m_server.baseUrl() + path; }
    LoopbackServer& server() { return m_server; }

private:
    // Declared before the server whose handler reads it, so it is built first and destroyed last.
    std::string m_body;
    LoopbackServer m_server;
};

class AudioStreamerTest : public ::testing::Test {
protected:
    // Stops the streamers even when an assertion ended the test early, then drains the main loop:
    // the state callbacks capture the fixture, so queued reports must be delivered while it
    // exists.
    void TearDown() override
    {
        for (auto& streamer : m_streamers)
            streamer->stop();
        RunLoop::main().runUntilIdle();
    }

    // Output and callback are set before the streamer is handed out, so even the first report is
    // caught. Tests that must act in mid-play ask for Real speed.
    std::shared_ptr<AudioStreamer> make(const std::string& url, AudioOutputQueue::Speed speed = AudioOutputQueue::Speed::Virtual)
    {
        auto streamer = AudioStreamer::initWithURL(url);
        streamer->setOutput(m_sink, speed);
        streamer->onStateChange = [this](AudioStreamerState state) { m_states.push_back(state); };
        m_streamers.push_back(streamer);
        return streamer;
    }

    // Looks only at the latest report, whichever streamer sent it; a state already followed by
    // another does not count. Gives up with false after 10 seconds.
    bool runUntilState(const std::shared_ptr<AudioStreamer>&, AudioStreamerState state)
    {
        return RunLoop::main().runUntil([&] { return !m_states.empty() && m_states.back() == state; }, 10s);
    }

    // Runs until the streamer is idle again and every report of the run has
    // arrived.
    bool runUntilIdle(const std::shared_ptr<AudioStreamer>& streamer)
    {
        return RunLoop::main().runUntil(
            [&] { return streamer->isIdle() && !m_states.empty() && m_states.back() == ASStateIdle; }, 20s);
    }

    std::shared_ptr<NullAudioSink> m_sink = std::make_shared<NullAudioSink>();
    std::vector<AudioStreamerState> m_states;
    std::vector<std::shared_ptr<AudioStreamer>> m_streamers;
};

// Four seconds are about 64000 bytes, more than the fifteen buffers of 2048 bytes (30720) that
// start the queue, so playing begins without first flushing at the end of the download.
TEST_F(AudioStreamerTest, PlaysAWholeFileThroughEveryStateAndPostsEachChange)
{
    StreamerServer server(streamerClip(4.0));
    auto streamer = make(server.url());
    int posted = 0;
    platform::NotificationCenter::defaultCenter().addObserver(this, ASStatusChangedNotification,
        [&](const platform::Notification& note) {
            // The pointer form of any_cast gives null for an object of another type instead of
            // throwing; the comparison then counts only notes about this streamer.
            auto object = std::any_cast<std::shared_ptr<AudioStreamer>>(&note.object);
            if (object && *object == streamer)
                ++posted;
        });

    streamer->start();
    ASSERT_TRUE(runUntilIdle(streamer));
    platform::NotificationCenter::defaultCenter().removeObserver(this);

    // Seven is the four opening states plus the three closing ones. The check also guards the
    // iterator arithmetic below, where exactly seven leaves an empty middle range.
    ASSERT_GE(m_states.size(), 7u);
    EXPECT_EQ(std::vector<AudioStreamerState>(m_states.begin(), m_states.begin() + 4),
        (std::vector<AudioStreamerState> { ASStateStartingThread, ASStateWaitingForData, ASStateWaitingForQueueStart,
            ASStatePlaying }));
    EXPECT_EQ(std::vector<AudioStreamerState>(m_states.end() - 3, m_states.end()),
        (std::vector<AudioStreamerState> { ASStateStopping, ASStateStopped, ASStateIdle }));
    for (auto state : std::vector<AudioStreamerState>(m_states.begin() + 4, m_states.end() - 3))
        EXPECT_TRUE(state == ASStateBuffering || state == ASStatePlaying) << state;
    EXPECT_EQ(posted, static_cast<int>(m_states.size()));
    EXPECT_EQ(streamer->errorCode(), AS_NO_ERROR);
    EXPECT_EQ(streamer->stopReason(), AS_STOPPING_EOF);
    EXPECT_NEAR(m_sink->secondsWritten(), 4.0, 0.1);
    EXPECT_NEAR(streamer->duration(), 4.0, 0.2);
    EXPECT_NEAR(streamer->calculatedBitRate(), 128000, 2000);
    EXPECT_EQ(server.server().requestCount(), 1u);
    EXPECT_FALSE(server.server().requests()[0].hasHeader("Range"));
    // The run is over: start() begins a new one from the start.
    EXPECT_FALSE(platform::AVAudioSession::sharedInstance().isActive());
}

// Half a second is about 8000 bytes against the 30720 that would start the queue early, so the
// flush is reported before the wait for the queue.
TEST_F(AudioStreamerTest, AShortFilePlaysFromTheEndOfItsDownload)
{
    // Fewer bytes than fifteen buffers: the end of the download starts the queue.
    StreamerServer server(streamerClip(0.5));
    auto streamer = make(server.url());
    streamer->start();
    ASSERT_TRUE(runUntilIdle(streamer));
    EXPECT_EQ(std::vector<AudioStreamerState>(m_states.begin(), m_states.begin() + 5),
        (std::vector<AudioStreamerState> { ASStateStartingThread, ASStateWaitingForData, ASStateFlushingAtEnd,
            ASStateWaitingForQueueStart, ASStatePlaying }));
    EXPECT_EQ(streamer->errorCode(), AS_NO_ERROR);
    EXPECT_NEAR(m_sink->secondsWritten(), 0.5, 0.1);
}

TEST_F(AudioStreamerTest, NoAudioIsAnErrorThatSticks)
{
    struct Case {
        const char* path;
        std::string body;
    };
    StreamerServer server(streamerClip(1.0));
    // An empty body with status 200 and a 404 that does carry a body must end alike: the same
    // error, and straight from waiting to idle.
    for (const char* path : { "/empty.mp3", "/missing.mp3" }) {
        SCOPED_TRACE(path);
        m_states.clear();
        auto streamer = make(server.url(path));
        streamer->start();
        ASSERT_TRUE(runUntilIdle(streamer));
        EXPECT_EQ(streamer->errorCode(), AS_AUDIO_DATA_NOT_FOUND);
        EXPECT_EQ(m_states, (std::vector<AudioStreamerState> { ASStateStartingThread, ASStateWaitingForData, ASStateIdle }));
        EXPECT_EQ(AudioStreamer::stringForErrorCode(streamer->errorCode()), "No audio data found.");
        // A streamer that failed does not play again.
        streamer->start();
        RunLoop::main().runUntilIdle();
        EXPECT_TRUE(streamer->isIdle());
    }
    EXPECT_EQ(m_sink->framesWritten(), 0);
}

TEST_F(AudioStreamerTest, SeekingReopensTheDownloadWithARange)
{
    StreamerServer server(streamerClip(30.0));
    auto streamer = make(server.url(), AudioOutputQueue::Speed::Real);
    streamer->start();
    ASSERT_TRUE(runUntilState(streamer, ASStatePlaying));
    ASSERT_GT(streamer->duration(), 29.0);

    // Cleared so that the search below sees only what the seek causes, not the Playing report that
    // let the test get here.
    m_states.clear();
    streamer->seekToTime(20.0);
    ASSERT_TRUE(server.server().waitForRequests(2, 10s));
    // The old download stops (temporarily) and the new one plays.
    ASSERT_TRUE(RunLoop::main().runUntil([&] {
        // Playing is searched for from the Stopped report onward, so one that came ahead of the
        // stop does not satisfy the wait.
        auto stopped = std::find(m_states.begin(), m_states.end(), ASStateStopped);
        return stopped != m_states.end() && std::find(stopped, m_states.end(), ASStatePlaying) != m_states.end();
    }, 10s));
    auto ranged = server.server().requests()[1];
    ASSERT_TRUE(ranged.header("Range").starts_with("bytes="));
    auto offset = std::stoll(ranged.header("Range").substr(6));
    // For 20 seconds the offset is expected near 20 * 16000 = 320000; the half second of tolerance
    // is 8000 bytes.
    EXPECT_NEAR(static_cast<double>(offset) / 16000.0, 20.0, 0.5);  // 128 kbit/s is 16000 bytes a second
    EXPECT_EQ(streamer->seekByteOffset(), offset);
    EXPECT_GE(streamer->progress(), 19.5);
    EXPECT_LT(streamer->progress(), 22.0);
    EXPECT_EQ(streamer->errorCode(), AS_NO_ERROR);

    // Past the end: clamped to two buffers before the end of the file.
    streamer->seekToTime(500.0);
    ASSERT_TRUE(server.server().waitForRequests(3, 10s));
    auto clamped = std::stoll(server.server().requests()[2].header("Range").substr(6));
    // 500 seconds would be byte 8000000, far past the clip's 480000 or so, so the range starts
    // 4096 bytes before the end. Only about a quarter of a second is left to play.
    EXPECT_EQ(clamped, static_cast<long long>(streamerClip(30.0).size()) - 2 * 2048);
    ASSERT_TRUE(runUntilIdle(streamer));
    EXPECT_EQ(streamer->errorCode(), AS_NO_ERROR);
}

enum class StreamerStopFrom { Idle, WaitingForData, Playing, Paused };

TEST_F(AudioStreamerTest, StopFromEachStateEndsIdle)
{
    for (auto from : { StreamerStopFrom::Idle, StreamerStopFrom::WaitingForData, StreamerStopFrom::Playing,
             StreamerStopFrom::Paused }) {
        SCOPED_TRACE(static_cast<int>(from));
        m_states.clear();
        // The 3 second delay holds the streamer in WaitingForData. The 2 second limit on stop()
        // below is shorter, so a stop() that waited for the reply would fail it.
        StreamerServer server(streamerClip(30.0), from == StreamerStopFrom::WaitingForData ? 3000ms : 0ms);
        auto streamer = make(server.url(), AudioOutputQueue::Speed::Real);
        if (from != StreamerStopFrom::Idle) {
            streamer->start();
            ASSERT_TRUE(runUntilState(streamer,
                from == StreamerStopFrom::WaitingForData ? ASStateWaitingForData : ASStatePlaying));
        }
        if (from == StreamerStopFrom::Paused) {
            streamer->pause();
            EXPECT_TRUE(streamer->isPaused());
            double at = streamer->progress();
            EXPECT_EQ(streamer->progress(), at);
        }
        auto began = std::chrono::steady_clock::now();
        streamer->stop();
        EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
        // The streamer is idle as soon as stop() returns, but its reports still wait in the run
        // loop, which is drained before the list is checked.
        EXPECT_TRUE(streamer->isIdle());
        RunLoop::main().runUntilIdle();
        // A streamer that was not started reports nothing, so this case leaves before the checks
        // that index from the end of the list.
        if (from == StreamerStopFrom::Idle) {
            EXPECT_TRUE(m_states.empty());
            EXPECT_EQ(server.server().requestCount(), 0u);
            continue;
        }
        EXPECT_EQ(m_states.back(), ASStateIdle);
        EXPECT_EQ(m_states[m_states.size() - 2], ASStateStopped);
        EXPECT_EQ(streamer->stopReason(), AS_STOPPING_USER_ACTION);
        EXPECT_EQ(streamer->errorCode(), AS_NO_ERROR);
    }
}

// A held output takes nothing: the stream, once started, stays playing at
// its start for as long as it is left, and pausing, resuming and stopping
// still answer at once (the worker waits on a ring that never drains).
TEST_F(AudioStreamerTest, OnAHeldOutputAStartedStreamPlaysOnAtItsStartUntilStopped)
{
    StreamerServer server(streamerClip(2.0));
    auto streamer = make(server.url(), AudioOutputQueue::Speed::Held);
    streamer->start();
    ASSERT_TRUE(runUntilState(streamer, ASStatePlaying));
    // Longer than the clip would take at real speed.
    RunLoop::main().runFor(2500ms);
    EXPECT_TRUE(streamer->isPlaying());
    EXPECT_EQ(streamer->progress(), 0.0);
    EXPECT_EQ(m_sink->framesWritten(), 0);

    streamer->pause();
    EXPECT_TRUE(streamer->isPaused());
    streamer->start();
    EXPECT_TRUE(streamer->isPlaying());
    auto began = std::chrono::steady_clock::now();
    streamer->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
    EXPECT_TRUE(streamer->isIdle());
    EXPECT_EQ(streamer->stopReason(), AS_STOPPING_USER_ACTION);
    EXPECT_EQ(streamer->errorCode(), AS_NO_ERROR);
}

TEST_F(AudioStreamerTest, StartResumesAPausedStreamAndDoesNothingElseWhileRunning)
{
    StreamerServer server(streamerClip(30.0));
    auto streamer = make(server.url(), AudioOutputQueue::Speed::Real);
    streamer->start();
    ASSERT_TRUE(runUntilState(streamer, ASStatePlaying));
    // A second start() while playing is ignored. The request count at the end covers this call and
    // the resume: neither opens the download again.
    streamer->start();
    EXPECT_TRUE(streamer->isPlaying());
    streamer->pause();
    ASSERT_TRUE(streamer->isPaused());
    streamer->start();
    EXPECT_TRUE(streamer->isPlaying());
    EXPECT_EQ(server.server().requestCount(), 1u);
}

TEST_F(AudioStreamerTest, AnInterruptionPausesAndItsEndResumes)
{
    StreamerServer server(streamerClip(30.0));
    auto streamer = make(server.url(), AudioOutputQueue::Speed::Real);
    streamer->start();
    ASSERT_TRUE(runUntilState(streamer, ASStatePlaying));
    auto& session = platform::AVAudioSession::sharedInstance();
    // The state is read right after each raise, with no turn of the run loop between, so pausing
    // and resuming have to happen inside the call.
    session.raiseInterruption(platform::AVAudioSessionInterruptionType::Began);
    EXPECT_TRUE(streamer->isPaused());
    session.raiseInterruption(platform::AVAudioSessionInterruptionType::Ended);
    EXPECT_TRUE(streamer->isPlaying());

    // A pause of the person's own is not undone by the end of an interruption.
    streamer->pause();
    session.raiseInterruption(platform::AVAudioSessionInterruptionType::Began);
    session.raiseInterruption(platform::AVAudioSessionInterruptionType::Ended);
    EXPECT_TRUE(streamer->isPaused());
}

TEST(AudioStreamerTexts, HintsAndTimes)
{
    struct Case {
        const char* url;
        const char* hint;
    };
    // The extension is matched with its case, so "MP3" falls to the "adts" default just as an
    // unknown or absent extension does. A query string does not disturb the match: "gita.mp3?x=1"
    // still gives "MPG3".
    for (auto [url, hint] : std::vector<Case> { { "http://h/a.mp3", "MPG3" }, { "http://h/a.wav", "WAVE" },
             { "http://h/a.aifc", "AIFC" }, { "http://h/a.aiff", "AIFF" }, { "http://h/a.m4a", "m4af" },
             { "http://h/a.mp4", "mp4f" }, { "http://h/a.caf", "caff" }, { "http://h/a.aac", "adts" },
             { "http://h/a.MP3", "adts" }, { "http://h/a.ogg", "adts" }, { "http://h/music/gita.mp3?x=1", "MPG3" },
             { "http://h/noextension", "adts" } })
        EXPECT_EQ(AudioStreamer::hintForFileExtension(url), hint) << url;
    EXPECT_EQ(AudioStreamer::stringForErrorCode(14), "Audio queue dispose failed.");
    EXPECT_EQ(AudioStreamer::stringForErrorCode(19), "Audio playback failed");
    EXPECT_EQ(AudioStreamer::stringForErrorCode(99), "Audio playback failed");

    auto idle = AudioStreamer::initWithURL("http://127.0.0.1:1/a.mp3");
    EXPECT_EQ(idle->currentTime(), "0:00");
    EXPECT_EQ(idle->totalTime(), "-0:00");
    // Stopping a streamer that never ran returns at once.
    idle->stop();
    EXPECT_TRUE(idle->isIdle());
}

}
}
