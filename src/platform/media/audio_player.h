#pragma once

#include "platform/foundation/clock.h"
#include "platform/foundation/ns_error.h"
#include "platform/foundation/timer.h"
#include "platform/media/audio_sink.h"
#include "platform/media/pcm_audio.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>

namespace sprout::platform {

class AVAudioPlayer;

// Optional methods have empty bodies; calls come on the main thread.
class AVAudioPlayerDelegate {
public:
    virtual ~AVAudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AVAudioPlayer&, bool /*successfully*/) { }
    virtual void audioPlayerDecodeErrorDidOccur(AVAudioPlayer&, const NSError&) { }
};

// Plays a whole MP3 or WAV file. The sound is decoded when the player is
// made; playing time runs on the main run loop's clock (so a test's virtual
// clock drives it), the played samples go to the sink, and the end is a
// timer on the main run loop. Main thread only.
class AVAudioPlayer : public std::enable_shared_from_this<AVAudioPlayer> {
public:
    // Null, with the reason in `error`, when the file cannot be read or
    // nothing of it decodes. An MP3 damaged part-way plays up to the damage
    // and then reports a decode error to the delegate.
    static std::shared_ptr<AVAudioPlayer> initWithContentsOfURL(const std::filesystem::path& path, NSError* error);
    static std::shared_ptr<AVAudioPlayer> initWithData(std::span<const std::uint8_t> data, NSError* error);

    // `decodeError`: the sound is damaged after `audio`; playing reaches its
    // end and reports the error instead of finishing.
    explicit AVAudioPlayer(PcmAudio audio, std::optional<NSError> decodeError = std::nullopt);
    ~AVAudioPlayer();
    AVAudioPlayer(const AVAudioPlayer&) = delete;
    AVAudioPlayer& operator=(const AVAudioPlayer&) = delete;

    void setDelegate(std::weak_ptr<AVAudioPlayerDelegate> delegate) { m_delegate = std::move(delegate); }
    void setSink(std::shared_ptr<AudioSink> sink) { m_sink = std::move(sink); }

    double duration() const { return m_audio.duration(); }
    int numberOfChannels() const { return m_audio.channels; }
    bool isPlaying() const { return m_playing; }
    // Seconds into the sound; back to 0 after the end.
    double currentTime() const;
    void setCurrentTime(double seconds);
    float volume() const { return m_volume; }
    void setVolume(float volume);
    // Further plays after the first: 0 once, a negative number forever.
    int numberOfLoops() const { return m_loops; }
    void setNumberOfLoops(int loops) { m_loops = loops; }

    bool prepareToPlay() { return true; }
    // Plays from the current time; false for an empty sound.
    bool play();
    // Keeps the current time.
    void pause();
    // Stops and keeps the current time (as the platform does); the delegate
    // is not told.
    void stop();

    bool isMeteringEnabled() const { return m_metering; }
    void setMeteringEnabled(bool enabled) { m_metering = enabled; }
    // Measures the last tenth of a second played.
    void updateMeters();
    float averagePowerForChannel(int channel) const;
    float peakPowerForChannel(int channel) const;

    const PcmAudio& audio() const { return m_audio; }

private:
    std::int64_t frameAt(double seconds) const;
    void settle();
    void schedule();
    void reachedEnd();

    PcmAudio m_audio;
    std::weak_ptr<AVAudioPlayerDelegate> m_delegate;
    std::shared_ptr<AudioSink> m_sink;
    std::shared_ptr<Timer> m_endTimer;
    bool m_playing { false };
    double m_position { 0 };     // seconds, as of m_resumedAt while playing
    TimePoint m_resumedAt {};
    std::int64_t m_sentFrames { 0 };  // frames handed to the sink
    float m_volume { 1.0f };
    int m_loops { 0 };
    int m_loopsDone { 0 };
    bool m_metering { false };
    PcmLevels m_levels;
    std::optional<NSError> m_decodeError;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::AVAudioPlayer;
}
