#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace sprout::platform {

// Where played samples go. This machine has no sound card to rely on, so
// the application plays into a sink; the null sink counts what it was given.
class AudioSink {
public:
    AudioSink() = default;
    AudioSink(const AudioSink&) = delete;
    AudioSink& operator=(const AudioSink&) = delete;
    virtual ~AudioSink() = default;

    // Interleaved 16-bit samples, whole frames. Any thread.
    virtual void write(std::span<const std::int16_t> samples, int channels, int sampleRate) = 0;

    // The sink players use unless given another (a null sink at first).
    static std::shared_ptr<AudioSink> defaultSink();
    static void setDefaultSink(std::shared_ptr<AudioSink> sink);
};

class NullAudioSink final : public AudioSink {
public:
    void write(std::span<const std::int16_t> samples, int channels, int sampleRate) override;

    std::int64_t framesWritten() const;
    // Seconds of sound written, summed over every rate.
    double secondsWritten() const;

private:
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::int64_t m_frames { 0 };
    double m_seconds { 0 };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::NullAudioSink;
}
