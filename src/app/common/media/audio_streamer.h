#pragma once

// Plays one MP3 straight from an http(s) address while it downloads: a
// worker thread reads the response in 2048-byte pieces, splits it into
// frames, copies them into a ring of 16 output buffers and plays them
// through an output queue into the audio sink. Every change of state is
// posted as "ASStatusChangedNotification" (object: the streamer as
// std::shared_ptr<AudioStreamer>) on the main thread. Memory is the ring,
// the read stream's buffer and one frame, whatever the length of the file.
//
// start, pause, stop, seekToTime and the queries may be called from any
// thread; stop() waits (bounded) until the worker has cleaned up. A streamer
// that failed once keeps its error and never plays again: make a new one.

#include "platform/media/audio_output_queue.h"
#include "platform/media/audio_sink.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace sprout {

namespace platform {
class HttpReadStream;
class Mp3FrameParser;
}

inline constexpr const char* ASStatusChangedNotification = "ASStatusChangedNotification";

enum AudioStreamerState : std::int32_t {
    ASStateIdle = 0,
    ASStateStartingThread = 1,
    ASStateWaitingForData = 2,
    ASStateFlushingAtEnd = 3,
    ASStateWaitingForQueueStart = 4,
    ASStatePlaying = 5,
    ASStateBuffering = 6,
    ASStatePaused = 7,
    ASStateStopping = 8,
    ASStateStopped = 9,
};

enum AudioStreamerStopReason : std::int32_t {
    AS_NO_STOP = 0,
    AS_STOPPING_EOF = 1,
    AS_STOPPING_USER_ACTION = 2,
    AS_STOPPING_ERROR = 3,
    AS_STOPPING_TEMPORARILY = 4,
};

enum AudioStreamerErrorCode : std::int32_t {
    AS_NO_ERROR = 0,
    AS_NETWORK_CONNECTION_FAILED = 1,
    AS_FILE_STREAM_GET_PROPERTY_FAILED = 2,
    AS_FILE_STREAM_SEEK_FAILED = 3,
    AS_FILE_STREAM_PARSE_BYTES_FAILED = 4,
    AS_FILE_STREAM_OPEN_FAILED = 5,
    AS_FILE_STREAM_CLOSE_FAILED = 6,
    AS_AUDIO_DATA_NOT_FOUND = 7,
    AS_AUDIO_QUEUE_CREATION_FAILED = 8,
    AS_AUDIO_QUEUE_BUFFER_ALLOCATION_FAILED = 9,
    AS_AUDIO_QUEUE_ENQUEUE_FAILED = 10,
    AS_AUDIO_QUEUE_ADD_LISTENER_FAILED = 11,
    AS_AUDIO_QUEUE_REMOVE_LISTENER_FAILED = 12,
    AS_AUDIO_QUEUE_START_FAILED = 13,
    AS_AUDIO_QUEUE_PAUSE_FAILED = 14,
    AS_AUDIO_QUEUE_BUFFER_MISMATCH = 15,
    AS_AUDIO_QUEUE_DISPOSE_FAILED = 16,
    AS_AUDIO_QUEUE_STOP_FAILED = 17,
    AS_AUDIO_QUEUE_FLUSH_FAILED = 18,
    AS_AUDIO_STREAMER_FAILED = 19,
    AS_GET_AUDIO_TIME_FAILED = 20,
    AS_AUDIO_BUFFER_TOO_SMALL = 21,
};

class AudioStreamer : public std::enable_shared_from_this<AudioStreamer> {
public:
    static constexpr int kNumAQBufs = 16;
    static constexpr int kAQMaxPacketDescs = 512;
    static constexpr std::size_t kAQDefaultBufSize = 2048;
    // Buffers queued before playing starts (or starts again after buffering).
    static constexpr int kBuffersToStart = kNumAQBufs - 1;
    // Longest stop() waits for the worker; the worker finishes on its own
    // after that, holding the streamer.
    static constexpr std::chrono::seconds kStopWaitLimit { 5 };

    static std::shared_ptr<AudioStreamer> initWithURL(std::string url);
    explicit AudioStreamer(std::string url);
    ~AudioStreamer();
    AudioStreamer(const AudioStreamer&) = delete;
    AudioStreamer& operator=(const AudioStreamer&) = delete;

    // Where the sound goes and how fast the queue plays; set before start().
    // Real speed by default (virtual speed plays as fast as decoding goes,
    // for tests and benchmarks).
    void setOutput(std::shared_ptr<platform::AudioSink> sink, platform::AudioOutputQueue::Speed speed);
    static void setDefaultOutputSpeed(platform::AudioOutputQueue::Speed speed);
    // Whether the streamer pauses and resumes itself around audio-session
    // interruptions (on by default; an owner that handles them turns it off).
    void setHandlesInterruptions(bool handles) { m_handlesInterruptions = handles; }

    // Called on the main thread with each state in the order the states
    // were taken, just before the notification for it is posted.
    std::function<void(AudioStreamerState)> onStateChange;

    // In state idle: starts a run; when paused: resumes; otherwise nothing.
    void start();
    // Playing → paused, paused → playing; otherwise nothing.
    void pause();
    // Ends the run and waits (at most kStopWaitLimit) until it is idle.
    void stop();
    // The worker reopens the download at the byte of that time.
    void seekToTime(double seconds);

    const std::string& url() const { return m_url; }
    AudioStreamerState state() const;
    AudioStreamerStopReason stopReason() const;
    AudioStreamerErrorCode errorCode() const;
    std::uint32_t bitRate() const;
    void setBitRate(std::uint32_t bitRate);
    std::map<std::string, std::string> httpHeaders() const;

    bool isPlaying() const;
    bool isPaused() const;
    bool isIdle() const;
    bool isWaiting() const;
    bool isFinishing() const;

    // Seconds played from the start of the file.
    double progress();
    double duration() const;
    double calculatedBitRate() const;
    // "m:ss" of progress(); "-m:ss" of the time left.
    std::string currentTime();
    std::string totalTime();

    // The byte range the last (re)opened download asked for, 0 for the whole file.
    std::int64_t seekByteOffset() const;
    // Bytes the output buffers hold, for memory measurements.
    std::size_t outputBufferBytes() const;

    static std::string stringForErrorCode(std::int32_t code);
    // The parser's file-type hint for an address, as four characters.
    static std::string hintForFileExtension(std::string_view url);

private:
    struct PacketDescription {
        std::int64_t startOffset { 0 };
        std::uint32_t variableFramesInPacket { 0 };
        std::uint32_t dataByteSize { 0 };
    };

    void startInternal(const std::shared_ptr<AudioStreamer>& self);
    bool openReadStream();
    void readLoop();
    void handleBytes(const std::uint8_t* bytes, std::size_t count);
    void handleEndOfStream();
    void handlePacket(std::int64_t offset, std::uint32_t frames, std::span<const std::uint8_t> bytes);
    void enqueueBuffer();
    void waitForFreeBuffer();
    bool createQueue();
    void internalSeekToTime(double seconds);
    void cleanup();
    void onBufferComplete(int buffer);
    void handleInterruption(int type);

    // Callers hold m_mutex.
    void setState(AudioStreamerState state);
    void failWithErrorCode(AudioStreamerErrorCode code);
    bool isFinishingLocked() const;
    bool runLoopShouldExitLocked() const;
    double calculatedBitRateLocked() const;
    double durationLocked() const;
    void interruptWaits();
    void presentAlertWithTitle(std::string title, std::string message);

    const std::string m_url;
    std::shared_ptr<platform::AudioSink> m_sink;
    platform::AudioOutputQueue::Speed m_speed;
    std::atomic<bool> m_handlesInterruptions { true };

    mutable std::mutex m_mutex;
    std::condition_variable m_stateChanged;
    // guarded by m_mutex
    AudioStreamerState m_state { ASStateIdle };
    AudioStreamerStopReason m_stopReason { AS_NO_STOP };
    AudioStreamerErrorCode m_errorCode { AS_NO_ERROR };
    std::shared_ptr<platform::HttpReadStream> m_stream;
    std::shared_ptr<platform::AudioOutputQueue> m_queue;
    std::unique_ptr<platform::Mp3FrameParser> m_parser;
    std::map<std::string, std::string> m_httpHeaders;
    bool m_sawBytes { false };
    bool m_discontinuous { false };
    bool m_streamEnded { false };
    std::array<PacketDescription, kAQMaxPacketDescs> m_packetDescs {};
    unsigned m_fillBufferIndex { 0 };
    std::size_t m_packetBufferSize { 0 };
    std::size_t m_bytesFilled { 0 };
    std::size_t m_packetsFilled { 0 };
    std::uint32_t m_bitRate { 0 };
    std::int64_t m_dataOffset { 0 };
    std::int64_t m_fileLength { 0 };
    std::int64_t m_seekByteOffset { 0 };
    std::int64_t m_lastRangeStart { 0 };
    std::uint64_t m_processedPacketsCount { 0 };
    std::uint64_t m_processedPacketsSizeTotal { 0 };
    double m_seekTime { 0 };
    double m_queueTimeBase { 0 };
    bool m_seekWasRequested { false };
    double m_requestedSeekTime { 0 };
    double m_sampleRate { 0 };
    double m_packetDuration { 0 };
    double m_lastProgress { 0 };
    bool m_pausedByInterruption { false };
    bool m_observing { false };

    mutable std::mutex m_bufferMutex;
    std::condition_variable m_bufferReady;
    // guarded by m_bufferMutex
    std::array<bool, kNumAQBufs> m_inuse {};
    std::int64_t m_buffersUsed { 0 };
    std::uint64_t m_interrupts { 0 };
};

}
