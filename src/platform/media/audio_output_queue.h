#pragma once

#include "platform/foundation/ns_error.h"
#include "platform/media/audio_sink.h"
#include "platform/media/pcm_audio.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace sprout::platform {

// An output audio queue for compressed MP3 packets: the player allocates a
// fixed ring of buffers, fills one with whole packets, enqueues it, and gets
// it back (onBufferComplete) once the queue has decoded and played it into
// the sink. Playing runs on a thread of the queue, at real speed or as fast
// as the sink takes samples (virtual speed, for tests and benchmarks). The
// buffers are the queue's only storage, so what it holds never grows with
// the length of the stream.
class AudioOutputQueue {
public:
    enum class Speed {
        Virtual,
        Real,
        // An output that takes no sound: what is queued stays queued and
        // the time played stays where it was, so a started stream plays on
        // at the same place however long the machine takes (a tour that
        // looks at a playing book).
        Held,
    };

    explicit AudioOutputQueue(std::shared_ptr<AudioSink> sink = AudioSink::defaultSink(), Speed speed = Speed::Virtual);
    ~AudioOutputQueue();
    AudioOutputQueue(const AudioOutputQueue&) = delete;
    AudioOutputQueue& operator=(const AudioOutputQueue&) = delete;

    // Called on the queue's thread with the index of each buffer played.
    std::function<void(int buffer)> onBufferComplete;
    // Called on the queue's thread when decoding fails; the buffer is still
    // handed back.
    std::function<void(const NSError&)> onError;

    // A buffer of the capacity; its index, or -1 past kMaxBuffers.
    int allocateBuffer(std::size_t capacity);
    std::span<std::uint8_t> bufferData(int buffer);
    // Queues the first `bytes` of the buffer for playing. False for an
    // unknown buffer, one already queued, or more bytes than it holds.
    bool enqueueBuffer(int buffer, std::size_t bytes);

    void start();
    void pause();
    // Drops what is queued (each buffer is still handed back) and stops.
    void stop();
    // Waits until everything queued has been played and handed back (on a
    // held output: until it is paused or stopped).
    void flush();

    bool isRunning() const;
    // Seconds of sound played.
    double currentTime() const;
    std::size_t buffersInUse() const;
    std::size_t peakBuffersInUse() const;
    // Bytes held by all buffers.
    std::size_t allocatedBytes() const;

    static constexpr int kMaxBuffers = 64;

private:
    void run();

    const std::shared_ptr<AudioSink> m_sink;
    const Speed m_speed;
    Mp3Decoder m_decoder;  // used on the queue's thread only
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // guarded by m_mutex
    std::vector<std::vector<std::uint8_t>> m_buffers;
    std::vector<std::size_t> m_filled;
    std::vector<bool> m_inUse;
    std::deque<int> m_queued;
    std::size_t m_inUseCount { 0 };
    std::size_t m_peakInUse { 0 };
    bool m_running { false };
    bool m_playing { false };  // a buffer is being played
    bool m_quit { false };
    std::int64_t m_framesPlayed { 0 };
    int m_sampleRate { 0 };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::AudioOutputQueue;
}
