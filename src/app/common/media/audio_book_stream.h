#pragma once

// The stream the audio-book player plays through, reporting the player's
// own state codes. The default one runs an AudioStreamer; tests install
// another through setFactory. Main thread: commands are given and every
// callback arrives there.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

enum AudioBookStreamState : std::int64_t {
    AudioBookStreamRetrievingURL = 0,
    AudioBookStreamStopped = 1,
    AudioBookStreamBuffering = 2,
    AudioBookStreamPlaying = 3,
    AudioBookStreamPaused = 4,
    AudioBookStreamSeeking = 5,
    AudioBookStreamEndOfFile = 6,
    AudioBookStreamFailed = 7,
    AudioBookStreamRetryingStarted = 8,
    AudioBookStreamRetryingSucceeded = 9,
    AudioBookStreamRetryingFailed = 10,
    AudioBookStreamPlaybackCompleted = 11,
    AudioBookStreamUnknown = 12,
};

class AudioBookStream {
public:
    using Factory = std::function<std::unique_ptr<AudioBookStream>()>;

    AudioBookStream() = default;
    AudioBookStream(const AudioBookStream&) = delete;
    AudioBookStream& operator=(const AudioBookStream&) = delete;
    virtual ~AudioBookStream() = default;

    // A stream with the default configuration: an AudioStreamer unless a
    // factory was installed.
    static std::unique_ptr<AudioBookStream> make();
    // Null puts the default back.
    static void setFactory(Factory factory);

    std::function<void(std::int64_t code)> onStateChanged;
    std::function<void(const std::string& error)> onFailed;
    std::function<void()> onCompleted;

    // Plays the address from its start, replacing the current one.
    virtual void playFromURL(const std::string& url) = 0;
    // Pauses a running stream, resumes a paused one, else nothing.
    virtual void pause() = 0;
    // Stops; the stream then reports code 1.
    virtual void stop() = 0;
    // Playing or at the end of the file.
    virtual bool isPlaying() const = 0;
    virtual std::optional<std::string> url() const = 0;
    virtual void clearURL() = 0;
    // Seconds played and the length; 0 while unknown.
    virtual double playbackTime() const = 0;
    virtual double duration() const = 0;

    std::uint32_t currentTimeMinute() const { return static_cast<std::uint32_t>(playbackTime()) / 60; }
    std::uint32_t currentTimeSecond() const { return static_cast<std::uint32_t>(playbackTime()) % 60; }
    std::uint32_t durationMinute() const { return static_cast<std::uint32_t>(duration()) / 60; }
    std::uint32_t durationSecond() const { return static_cast<std::uint32_t>(duration()) % 60; }
    // The position from 0 to 1.
    double position() const
    {
        double length = duration();
        return length > 0 ? std::min(1.0, playbackTime() / length) : 0.0;
    }
};

}
