/*
 * Plays compressed buffers one at a time on a worker thread: run() takes an index from the queue,
 * decodes the filled part of that buffer, writes the samples to the sink and hands the index back.
 * One mutex guards the buffers and flags, and the worker, stop() and flush() all wait on
 * m_changed. Callbacks run with the mutex released, so they may enqueue a buffer again, but they
 * are also read without it and must be assigned before playing starts.
 */
#include "platform/media/audio_output_queue.h"

#include <algorithm>
#include <chrono>

namespace sprout::platform {

AudioOutputQueue::AudioOutputQueue(std::shared_ptr<AudioSink> sink, Speed speed)
    : m_sink(std::move(sink))
    , m_speed(speed)
{
    // Started in the body, not the initializer list, because run() uses the mutex, condition and
    // flags declared after m_thread.
    m_thread = std::thread([this] { run(); });
}

AudioOutputQueue::~AudioOutputQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    // The worker finishes the buffer it is playing before it sees m_quit; buffers still queued get
    // no hand-back.
    m_changed.notify_all();
    m_thread.join();
}

int AudioOutputQueue::allocateBuffer(std::size_t capacity)
{
    std::lock_guard lock(m_mutex);
    if (m_buffers.size() >= kMaxBuffers)
        return -1;
    // One index addresses all three vectors, so they grow together. Growth moves the inner vectors
    // but not their bytes, so spans from bufferData() stay valid.
    m_buffers.emplace_back(capacity);
    m_filled.push_back(0);
    m_inUse.push_back(false);
    return static_cast<int>(m_buffers.size()) - 1;
}

std::span<std::uint8_t> AudioOutputQueue::bufferData(int buffer)
{
    std::lock_guard lock(m_mutex);
    if (buffer < 0 || buffer >= static_cast<int>(m_buffers.size()))
        return {};
    return m_buffers[static_cast<size_t>(buffer)];
}

bool AudioOutputQueue::enqueueBuffer(int buffer, std::size_t bytes)
{
    {
        std::lock_guard lock(m_mutex);
        if (buffer < 0 || buffer >= static_cast<int>(m_buffers.size()))
            return false;
        auto index = static_cast<size_t>(buffer);
        if (m_inUse[index] || bytes > m_buffers[index].size())
            return false;
        m_inUse[index] = true;
        m_filled[index] = bytes;
        m_queued.push_back(buffer);
        ++m_inUseCount;
        m_peakInUse = std::max(m_peakInUse, m_inUseCount);
    }
    m_changed.notify_all();
    return true;
}

void AudioOutputQueue::start()
{
    {
        std::lock_guard lock(m_mutex);
        m_running = true;
    }
    m_changed.notify_all();
}

void AudioOutputQueue::pause()
{
    std::lock_guard lock(m_mutex);
    m_running = false;
}

// Must not be called from a callback on the queue's thread: m_playing is still set there, so the
// thread would wait for itself.
void AudioOutputQueue::stop()
{
    std::deque<int> dropped;
    {
        std::unique_lock lock(m_mutex);
        m_running = false;
        // The buffer being played finishes first.
        m_changed.wait(lock, [&] { return !m_playing; });
        dropped.swap(m_queued);
        for (int buffer : dropped) {
            m_inUse[static_cast<size_t>(buffer)] = false;
            --m_inUseCount;
        }
    }
    m_changed.notify_all();
    // The worker is parked, with m_running false and no buffer playing, so the decoder is free
    // here as long as nobody calls start() meanwhile.
    m_decoder.reset();
    for (int buffer : dropped)
        if (onBufferComplete)
            onBufferComplete(buffer);
}

void AudioOutputQueue::flush()
{
    std::unique_lock lock(m_mutex);
    // A queue that is not running ends the wait at once, even with buffers queued, since nothing
    // would play them.
    m_changed.wait(lock, [&] { return (m_queued.empty() && !m_playing) || m_quit || !m_running; });
}

bool AudioOutputQueue::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

double AudioOutputQueue::currentTime() const
{
    std::lock_guard lock(m_mutex);
    // 88200 frames at 44100 Hz give 2.0 seconds; before the first decoded buffer the rate is 0 and
    // so is the time.
    return m_sampleRate > 0 ? static_cast<double>(m_framesPlayed) / m_sampleRate : 0.0;
}

std::size_t AudioOutputQueue::buffersInUse() const
{
    std::lock_guard lock(m_mutex);
    return m_inUseCount;
}

std::size_t AudioOutputQueue::peakBuffersInUse() const
{
    std::lock_guard lock(m_mutex);
    return m_peakInUse;
}

std::size_t AudioOutputQueue::allocatedBytes() const
{
    std::lock_guard lock(m_mutex);
    std::size_t total = 0;
    for (const auto& buffer : m_buffers)
        total += buffer.capacity();
    return total;
}

void AudioOutputQueue::run()
{
    PcmAudio decoded;
    for (;;) {
        int buffer = -1;
        std::span<const std::uint8_t> bytes;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_quit || (m_running && !m_queued.empty() && m_speed != Speed::Held); });
            if (m_quit)
                return;
            buffer = m_queued.front();
            m_queued.pop_front();
            m_playing = true;
            bytes = std::span<const std::uint8_t>(m_buffers[static_cast<size_t>(buffer)])
                        .first(m_filled[static_cast<size_t>(buffer)]);
        }
        // The buffer is ours until it is handed back, so it is read unlocked.
        decoded.samples.clear();
        NSError error;
        bool ok = m_decoder.decode(bytes, decoded, &error);
        if (!ok && onError)
            onError(error);
        if (!decoded.samples.empty() && m_sink)
            m_sink->write(decoded.samples, decoded.channels, decoded.sampleRate);
        // The sink takes the samples at once, so sleeping for their length sets the pace; stop()
        // has to wait this sleep out.
        if (m_speed == Speed::Real && decoded.sampleRate > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(decoded.duration()));
        {
            std::lock_guard lock(m_mutex);
            m_framesPlayed += decoded.frameCount();
            if (decoded.sampleRate > 0)
                m_sampleRate = decoded.sampleRate;
            // Cleared before the hand-back, or enqueueBuffer() would refuse this buffer when the
            // callback refills it.
            m_inUse[static_cast<size_t>(buffer)] = false;
            --m_inUseCount;
        }
        // The buffer is handed back before flush() or stop() may return, so
        // their callers never see a late hand-back.
        if (onBufferComplete)
            onBufferComplete(buffer);
        {
            std::lock_guard lock(m_mutex);
            m_playing = false;
        }
        m_changed.notify_all();
    }
}

}
