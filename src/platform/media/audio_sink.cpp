/*
 * Shares one process-wide sink behind a mutex, and gives the null sink its running totals of
 * frames and seconds.
 */
#include "platform/media/audio_sink.h"

namespace sprout::platform {

namespace {

std::mutex s_audioSinkMutex;
std::shared_ptr<AudioSink> s_audioSink;  // guarded by s_audioSinkMutex

}

std::shared_ptr<AudioSink> AudioSink::defaultSink()
{
    std::lock_guard lock(s_audioSinkMutex);
    // Also true after setDefaultSink(nullptr), which therefore brings back a fresh null sink with
    // zero counts.
    if (!s_audioSink)
        s_audioSink = std::make_shared<NullAudioSink>();
    return s_audioSink;
}

void AudioSink::setDefaultSink(std::shared_ptr<AudioSink> sink)
{
    std::lock_guard lock(s_audioSinkMutex);
    s_audioSink = std::move(sink);
}

void NullAudioSink::write(std::span<const std::int16_t> samples, int channels, int sampleRate)
{
    if (channels <= 0 || sampleRate <= 0)
        return;
    std::lock_guard lock(m_mutex);
    // Interleaved samples divide by channels: 960 stereo samples are 480 frames, which at 48000 Hz
    // add 0.01 seconds.
    auto frames = static_cast<std::int64_t>(samples.size()) / channels;
    m_frames += frames;
    m_seconds += static_cast<double>(frames) / sampleRate;
}

std::int64_t NullAudioSink::framesWritten() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

double NullAudioSink::secondsWritten() const
{
    std::lock_guard lock(m_mutex);
    return m_seconds;
}

}
